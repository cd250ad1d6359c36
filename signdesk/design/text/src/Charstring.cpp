/*
 * Runs a charstring program into a Path: bytes of 32 and up are numbers pushed on the operand
 * stack, and lower bytes are operators that move a pen and append move, line and curve points. The
 * pen position carries across operators, the operands are cleared after each operator, and the
 * result is 0 only when endchar is reached.
 */
#include "text/Charstring.h"

#include "pathkit/Path.h"

// Decodes number byte v, reading more bytes as needed: 32..246 give v - 139 (139 gives 0),
// 247..250 give (v - 247) * 256 + w + 108 (247 then 0 gives 108), 251..254 the negated form (251
// then 0 gives -108), and 255 a big-endian 32-bit value; short input or a full stack sets overrun.
void DecodeCharstringNumber(CharstringState& state, int v) {
    std::int32_t value;
    if (v >= 32 && v <= 246) {
        value = v - 139;
    } else if (v >= 247 && v <= 254) {
        if (state.pos >= state.end) {
            state.overrun = true;
            return;
        }
        int w = *state.pos++;
        value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
    } else if (v == 255) {
        if (state.end - state.pos < 4) {
            state.overrun = true;
            state.pos = state.end;
            return;
        }
        std::uint32_t u = (std::uint32_t(state.pos[0]) << 24) |
                          (std::uint32_t(state.pos[1]) << 16) | (std::uint32_t(state.pos[2]) << 8) |
                          std::uint32_t(state.pos[3]);
        state.pos += 4;
        value = std::int32_t(u);
    } else {
        return; // not a number byte
    }
    if (state.sp == state.stack) {
        state.overrun = true;
        return;
    }
    *--state.sp = value;
}

namespace {

// Operand i in program order; 0 when the program gave fewer.
float operand(const CharstringState& s, int i) {
    // The stack fills downward from StackSize, so the first pushed operand sits at the top index:
    // after pushing 10 then 20, operand 0 is 10 and operand 1 is 20.
    return i < s.Depth() ? float(s.stack[CharstringState::StackSize - 1 - i]) : 0.0f;
}

} // namespace

int InterpretCharstring(const std::uint8_t* begin, const std::uint8_t* end, Path& path) {
    CharstringState s(begin, end);
    float x = 0, y = 0;
    bool escape = false;
    while (s.pos < s.end) {
        int b = *s.pos++;
        if (escape) {
            escape = false;
            // The operands were already cleared when byte 12 was read; escaped operators 0, 16 and
            // 17 stop the program with -1, and any other is skipped.
            if (b == 0 || b == 16 || b == 17) return -1;
            s.Clear();
            continue;
        }
        if (b >= 32) {
            DecodeCharstringNumber(s, b);
            if (s.overrun) return -1;
            continue;
        }
        switch (b) {
        case 21: // rmoveto
            x += operand(s, 0);
            y += operand(s, 1);
            path.Append(PC_MOVETO, x, y);
            break;
        case 22: // hmoveto
            x += operand(s, 0);
            path.Append(PC_MOVETO, x, y);
            break;
        case 4: // vmoveto
            y += operand(s, 0);
            path.Append(PC_MOVETO, x, y);
            break;
        case 5: // rlineto
            x += operand(s, 0);
            y += operand(s, 1);
            path.Append(PC_LINETO, x, y);
            break;
        case 6: // hlineto
            x += operand(s, 0);
            path.Append(PC_LINETO, x, y);
            break;
        case 7: // vlineto
            y += operand(s, 0);
            path.Append(PC_LINETO, x, y);
            break;
        case 8:    // rrcurveto dx1 dy1 dx2 dy2 dx3 dy3
        case 30:   // vhcurveto dy1 dx2 dy2 dx3
        case 31: { // hvcurveto dx1 dx2 dy2 dy3
            float d[6];
            // The three forms become six deltas; vhcurveto starts vertical and ends horizontal,
            // and hvcurveto the reverse. From (0,0), rrcurveto 10 0 5 5 0 10 appends (10,0),
            // (15,5) and (15,15).
            if (b == 8) {
                for (int i = 0; i < 6; ++i)
                    d[i] = operand(s, i);
            } else if (b == 30) {
                d[0] = 0, d[1] = operand(s, 0), d[2] = operand(s, 1), d[3] = operand(s, 2);
                d[4] = operand(s, 3), d[5] = 0;
            } else {
                d[0] = operand(s, 0), d[1] = 0, d[2] = operand(s, 1), d[3] = operand(s, 2);
                d[4] = 0, d[5] = operand(s, 3);
            }
            float x1 = x + d[0], y1 = y + d[1];
            float x2 = x1 + d[2], y2 = y1 + d[3];
            x = x2 + d[4];
            y = y2 + d[5];
            path.Append(PC_CURVETO, x1, y1);
            path.Append(PC_CURVEPOINT, x2, y2);
            path.Append(PC_CURVEPOINT, x, y);
            break;
        }
        case 9: // closepath
            path.Close();
            path.ClosePath();
            break;
        case 14: // endchar
            return 0;
        case 12:
            escape = true;
            break;
        default: // hsbw, hints, subroutines: ignored
            break;
        }
        s.Clear();
    }
    // Running out of bytes without endchar fails.
    return -1;
}
