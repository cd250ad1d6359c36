/*
 * Holds a file-wide print-preview flag, stored as 0 or 1.
 */
#include "model/ViewHooks.h"

namespace {
BOOL g_bPrintPreview = 0;
} // namespace

void SetPrintPreview(BOOL bPreview) {
    g_bPrintPreview = bPreview ? 1 : 0;
}

BOOL IsPrintPreview() {
    return g_bPrintPreview;
}
