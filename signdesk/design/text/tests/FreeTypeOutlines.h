/*
 * Loads a font file through FreeType and returns its glyph outlines as Paths, unscaled and
 * unhinted in font units and then mapped by a scale and a vertical shift. The constructor sets the
 * scale so that the top of M's outline lands at 1, and SetScale can replace that mapping before
 * any Outline call. Outline hands FreeType four captureless callbacks that share one Walk record
 * through the user pointer. That record carries the target path, the mapping and the last point,
 * which the conic and cubic steps need as their start.
 */
#pragma once
// Glyph outlines of a font file as FreeType decomposes them, as Paths (quadratic pieces
// raised to cubics).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include "pathkit/Path.h"

// Outlines of a face through FreeType, in em units with M's top at 1 (y up).
class FreeTypeOutlines {
public:
    explicit FreeTypeOutlines(const char* file) {
        // The face is opened only when the library was initialised; ok_ is false on either
        // failure, and the destructor still releases whatever was made.
        ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, file, 0, &face_) == 0;
        if (ok_) {
            FT_BBox box;
            // FT_LOAD_NO_SCALE keeps the outline in font units, so yMax is M's top in those units
            // and 1/yMax maps it to 1; the load's result is not checked.
            FT_Load_Char(face_, 'M', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            FT_Outline_Get_BBox(&face_->glyph->outline, &box);
            scale_ = 1.0 / double(box.yMax);
        }
    }
    ~FreeTypeOutlines() {
        // The face is released before the library that owns it.
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    bool ok() const { return ok_; }
    // Font units to em: x * scale, (y + yShift) * scale.
    void SetScale(double s, double yShift = 0) {
        scale_ = s;
        shift_ = yShift;
    }
    // Both accessors read face_ directly, so they need ok() to be true; passing -Descender() as
    // yShift puts the descender at y 0.
    double Descender() const { return face_->descender; }
    double UnitsPerEm() const { return face_->units_per_EM; }

    // Each call loads the glyph anew into the face's glyph slot, so an earlier call's outline is
    // not kept.
    Path Outline(unsigned long charCode) {
        Path path;
        FT_Load_Char(face_, charCode, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
        Walk walk{&path, scale_, shift_, {}};
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* u) {
            Walk* w = static_cast<Walk*>(u);
            // Closing before every move ends the previous contour; the last contour is closed
            // after the decomposition instead.
            w->path->ClosePath();
            w->last = w->Point(to);
            w->path->MoveTo(w->last);
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* u) {
            Walk* w = static_cast<Walk*>(u);
            w->last = w->Point(to);
            w->path->LineTo(w->last);
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
            Walk* w = static_cast<Walk*>(u);
            floatPoint q = w->Point(c), e = w->Point(to), s = w->last;
            // Degree elevation: each cubic control lies two thirds of the way from its end point
            // toward the quadratic control; s=(0,0), q=(3,3), e=(6,0) gives c1=(2,2) and c2=(4,2).
            floatPoint c1{s.x + 2.0f / 3 * (q.x - s.x), s.y + 2.0f / 3 * (q.y - s.y)};
            floatPoint c2{e.x + 2.0f / 3 * (q.x - e.x), e.y + 2.0f / 3 * (q.y - e.y)};
            w->path->CurveTo(c1, c2, e);
            w->last = e;
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                            void* u) {
            Walk* w = static_cast<Walk*>(u);
            w->last = w->Point(to);
            w->path->CurveTo(w->Point(c1), w->Point(c2), w->last);
            return 0;
        };
        FT_Outline_Decompose(&face_->glyph->outline, &funcs, &walk);
        path.ClosePath();
        return path;
    }

private:
    // Shared by the callbacks, which cannot capture; the scale and shift are copied in when
    // Outline starts, so SetScale during a walk has no effect.
    struct Walk {
        Path* path;
        double scale;
        double shift;
        floatPoint last;
        floatPoint Point(const FT_Vector* v) const {
            // y is shifted in font units before scaling: y 0 with shift 200 and scale 0.001 gives
            // 0.2.
            return {float(v->x * scale), float((v->y + shift) * scale)};
        }
    };
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
    double scale_ = 1;
    double shift_ = 0;
};
