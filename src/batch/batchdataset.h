#pragma once

#include "store/receiptlistdataset.h"

struct BatchReceipt;

// The report dataset frxDBDataset1 of a batch: its receipts as the receipt database would give
// each once stored, one selected at a time.
class BatchDataset : public ReceiptListDataset
{
public:
    explicit BatchDataset(const QList<BatchReceipt> &receipts);
};
