#pragma once

#include "report/reportobject.h"

#include <QList>
#include <QString>

namespace report {

// Where and how often a band prints.
enum class BandType {
    ReportTitle,   // once, at the start of the run
    PageHeader,    // at the top of every page
    DataHeader,    // once before the first row of the master data
    MasterData,    // once per row of its dataset
    ReportSummary, // once, after the last row
    PageFooter,    // at the bottom of every page's printable area
};

// A horizontal strip of a page that carries objects; its height is in millimetres. A master data
// band names the dataset it repeats over; keepHeader keeps the bands printed just before its first
// row (title, data header) on the same page as that row.
struct Band
{
    int id = 0; // unique within the report, like object ids
    BandType type = BandType::MasterData;
    QString name;
    double height = 0.0; // mm
    QString datasetName; // master data only
    bool keepHeader = false;
    QList<ReportObject> objects;

    int indexOfObject(int objectId) const; // -1 when absent
    ReportObject *object(int objectId);
    const ReportObject *object(int objectId) const;

    friend bool operator==(const Band &, const Band &) = default;
};

} // namespace report
