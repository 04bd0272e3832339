#pragma once

#include <QString>

// What printing asks CUPS itself, beyond what Qt passes on: whether a queue takes a job, the
// driver's resolution, and what CUPS answered to the job. The CUPS module implements it (it alone
// links libcups); CupsModule opens it when a print first needs it.
class CupsQueues
{
public:
    virtual ~CupsQueues() = default;

    // Throws Error, naming the printer, when the queue is unknown, refuses jobs, or is stopped (it
    // would hold the job and print it later, unasked). printerName as QPrinter has it.
    virtual void checkAccepts(const QString &printerName) const = 0;
    // The dots per inch the queue's driver prints (the operator's choice for the queue, else its
    // default; the coarser direction); 0 when CUPS does not know the queue or says none.
    virtual double driverDpi(const QString &printerName) const = 0;
    // What CUPS answered to this thread's last request (the job handed over by Qt) when it
    // refused it; empty when it was accepted.
    virtual QString lastRequestRefusal() const = 0;
};

// The module's entry point, looked up by this name.
inline constexpr char CupsQueuesEntry[] = "piaoju_cups_queues";

// The module's one CupsQueues.
extern "C" const CupsQueues *piaoju_cups_queues();
