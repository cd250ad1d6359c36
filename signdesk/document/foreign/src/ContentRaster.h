#pragma once
// What the foreign content objects share of their drawing: the raster copy of their content
// and the PostScript clip around it on printers.

#include <functional>

#include <mfc/CRect.h>
#include <model/CClippedObj.h>
#include <model/RasterCopyOptions.h>

class CDC;

// Draws the content mapped by m into the device rectangle; false when it could not.
using DrawContentFn = std::function<bool(CDC* pDC, const floatTMatrix& m, const CRect& device)>;

// A bitmap object of the box on the layer: what draw puts into a picture of about the
// options' work memory in kilobytes of 24-bit pixels over the options' background, with its
// silhouette (every pixel drawn over) as a one-bit mask. Null when the box is empty or the
// picture cannot be made or drawn.
CSignObj* RasterCopyOf(const floatBBox& box, signed char layer, const RasterCopyOptions& options,
                       const DrawContentFn& draw);

// On a PostScript printer (not in print preview) saves the printer's state and clips with the
// contour, so that what the driver writes after it stays inside; true when it did.
bool BeginPostScriptClip(CDC* pDC, const floatTMatrix& m, Path& contour,
                         const PaintContext& context);
// Restores the state BeginPostScriptClip saved.
void EndPostScriptClip(CDC* pDC);
