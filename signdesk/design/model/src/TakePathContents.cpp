/*
 * Loads source into the object's path, then refreshes its box and stamp.
 */
#include "model/TakePathContents.h"

#include "model/CPathObj.h"

void TakePathContents(CPathObj& obj, Path& source) {
    obj.m_path << source;
    obj.RefreshBBox();
    obj.UpdateStamp();
}
