/*
 * Gives the object array an out-of-line destructor that does only what the defaulted one does.
 */
#include "model/CSignObjArray.h"

CSignObjArray::~CSignObjArray() = default;
