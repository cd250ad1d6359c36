#pragma once
// The clipboard's metafiles as objects: CF_ENHMETAFILE a CEMFObj, CF_METAFILEPICT a CWMFObj.

#include <win32/base.h>

class CSignObj;

// A new object of a copy of the clipboard's metafile in that format; null, after telling the
// user, when the clipboard holds none or a damaged one.
CSignObj* CreateMetafileFromClipboard(UINT format);
