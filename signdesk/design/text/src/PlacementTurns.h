#pragma once
// The shear of an italic angle and the turn of a baseline's tangent as a line places its
// characters, each worked out again only when its input changes: a straight line turns every
// character alike. Inputs are compared bit for bit, so the answers are the ones a fresh
// computation gives.

#include <cmath>
#include <cstring>

#include "pathkit/NumericToolkit.h"
#include "pathkit/Point.h"
#include "pathkit/TMatrix.h"

class PlacementTurns {
public:
    explicit PlacementTurns(bool mirrored) : mirrored_(mirrored) {}

    // tan of the angle in degrees.
    float Shear(float italicAngle) {
        if (!haveShear_ || !SameBits(italicAngle, italicAngle_)) {
            constexpr double Pi = 3.14159265358979323846;
            italicAngle_ = italicAngle;
            shear_ = float(std::tan(italicAngle * Pi / 180));
            haveShear_ = true;
        }
        return shear_;
    }

    // The rotation onto the tangent, after the mirror of a mirrored line.
    const floatTMatrix& Turn(const floatPoint& tangent) {
        if (!haveTurn_ || !SameBits(tangent.x, tangent_.x) || !SameBits(tangent.y, tangent_.y)) {
            tangent_ = tangent;
            const float angle = float(VectAngle(1, 0, tangent.x, tangent.y));
            turn_ = floatTMatrix();
            if (mirrored_) turn_.m22 = -1;
            turn_.Rotate(angle);
            haveTurn_ = true;
        }
        return turn_;
    }

private:
    static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    bool mirrored_;
    bool haveShear_ = false;
    bool haveTurn_ = false;
    float italicAngle_ = 0;
    float shear_ = 0;
    floatPoint tangent_;
    floatTMatrix turn_;
};
