#include "converters/ConverterEntries.h"
#include "converters/OutlineHandOff.h"

#include "OutlineRecordReader.h"

// Declared with the entry types the callers use: a definition of another type does not compile.
CONVERTER_ENTRY ConvertEntry Convert;

CONVERTER_ENTRY int Convert(const char* source, const char* target, AbortHandler* progress) {
    return preconv::ConvertThroughOutline(source, target, progress, tmrecords::ReadOutlineRecords);
}
