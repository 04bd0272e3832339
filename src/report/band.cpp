/*
 * Finds a band's object by id with a linear scan, so the first match wins. Both object() overloads
 * return null when the id is absent.
 */
#include "report/band.h"

namespace report {

int Band::indexOfObject(int objectId) const
{
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i].id == objectId)
            return i;
    }
    return -1;
}

ReportObject *Band::object(int objectId)
{
    const int index = indexOfObject(objectId);
    return index < 0 ? nullptr : &objects[index];
}

const ReportObject *Band::object(int objectId) const
{
    const int index = indexOfObject(objectId);
    return index < 0 ? nullptr : &objects[index];
}

} // namespace report
