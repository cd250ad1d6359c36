/* The image filter plug-in interface between rasterkit's host and a filter module.
 *
 * A filter module is a shared object of this machine whose file name ends in ".8bf". Its
 * resource table (win32/ResourceTable.h) describes its filters, read without running the
 * module:
 *   - "PIPL" resources, one per filter: a property list. Offset 6: u32 property count;
 *     properties from offset 10, each a 16-byte head (u32 vendor, u32 key, u32 id, u32 data
 *     length) and its data; the next property starts data-length bytes after the data.
 *     Keys: FILTER_KEY_CATEGORY and FILTER_KEY_NAME (a length byte and the characters),
 *     FILTER_KEY_ENTRY (the entry's exported name, NUL-terminated).
 *   - or, in modules without a PIPL filter, "PIMI" resources with the category as text from
 *     byte 2, each with an "_8BFM" resource of the same id holding the name from byte 2; the
 *     entry is then exported as "ENTRYPOINT<id>".
 * All numbers are in the machine's byte order; a key is its four characters as a 32-bit
 * number, the first character in the high byte.
 *
 * The host calls the entry with the selectors in this order: (PARAMETERS,) PREPARE, START,
 * CONTINUE while the record asks for a rectangle, FINISH. A result other than FILTER_NO_ERROR
 * ends the run. Pixels are RGB bytes, rows top-down: interleaved, or one plane of planar rows
 * (all red bytes of a row, then green, then blue) when the plug-in asks for one plane. */

#ifndef RASTERKIT_FILTER_ABI_H
#define RASTERKIT_FILTER_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FILTER_FOURCC(a, b, c, d)                                                               \
    ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | \
     (uint32_t)(uint8_t)(d))
#define FILTER_KEY_CATEGORY FILTER_FOURCC('c', 'a', 't', 'g')
#define FILTER_KEY_NAME FILTER_FOURCC('n', 'a', 'm', 'e')
#define FILTER_KEY_ENTRY FILTER_FOURCC('w', 'x', '8', '6')
#define FILTER_KEY_KIND FILTER_FOURCC('k', 'i', 'n', 'd')
#define FILTER_KIND_FILTER FILTER_FOURCC('8', 'B', 'F', 'M')
#define FILTER_VENDOR FILTER_FOURCC('8', 'B', 'I', 'M')

/* Selectors. */
enum {
    FILTER_SELECTOR_ABOUT = 0,
    FILTER_SELECTOR_PARAMETERS = 1,
    FILTER_SELECTOR_PREPARE = 2,
    FILTER_SELECTOR_START = 3,
    FILTER_SELECTOR_CONTINUE = 4,
    FILTER_SELECTOR_FINISH = 5
};

/* Results. */
enum {
    FILTER_NO_ERROR = 0,
    FILTER_USER_CANCELED = -128,
    FILTER_MEMORY_FULL = -108,
    FILTER_NULL_HANDLE = -109,
    FILTER_BAD_PARAMETERS = -30100,
    FILTER_HOST_INSUFFICIENT = -30900
};

enum { FILTER_MODE_RGB = 3 };

typedef struct FilterPoint {
    int16_t v, h;
} FilterPoint;

/* Right and bottom excluded. */
typedef struct FilterRect {
    int16_t top, left, bottom, right;
} FilterRect;

typedef struct FilterColor {
    uint16_t red, green, blue;
} FilterColor;

/* A relocatable block: the host's record of the block and its mark. */
typedef struct FilterHandleRecord* FilterHandle;

typedef struct FilterHandleProcs {
    int16_t version; /* 1 */
    int16_t count;   /* 7 */
    FilterHandle (*newHandle)(int32_t size);
    void (*disposeHandle)(FilterHandle h);
    int32_t (*getHandleSize)(FilterHandle h);
    int16_t (*setHandleSize)(FilterHandle h, int32_t size); /* FILTER_NULL_HANDLE, _MEMORY_FULL */
    void* (*lockHandle)(FilterHandle h, uint8_t moveHigh);
    void (*unlockHandle)(FilterHandle h);
    void (*recoverSpace)(int32_t size);
} FilterHandleProcs;

/* Pixels to show: rows of interleaved RGB bytes. */
typedef struct FilterPixelMap {
    int32_t version; /* 1 */
    FilterRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;   /* 3 */
    int32_t planeBytes; /* 1 */
    void* baseAddr;
} FilterPixelMap;

typedef struct FilterColorServices {
    int32_t size;
    int16_t selector;
} FilterColorServices;

typedef struct FilterPlatformData {
    intptr_t window; /* the host's main window, 0 when it has none */
} FilterPlatformData;

typedef struct FilterRecord {
    int32_t serialNumber;
    uint8_t (*abortProc)(void);                         /* non-zero: the user cancels */
    void (*progressProc)(int32_t done, int32_t total);
    FilterHandle parameters;                            /* the plug-in's own, kept by it */
    FilterPoint imageSize;
    int16_t planes;
    FilterRect filterRect;
    FilterColor background, foreground;
    int64_t maxSpace;
    int64_t bufferSpace;
    /* Asked for by the plug-in before START returns and before each CONTINUE returns; an
     * empty input and output rectangle ends the CONTINUE calls. */
    FilterRect inRect;
    int16_t inLoPlane, inHiPlane;
    FilterRect outRect;
    int16_t outLoPlane, outHiPlane;
    /* Set by the host for the rectangles and planes asked for. */
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    uint32_t hostSig; /* bytes "MIB8" */
    void (*hostProc)(int16_t selector, intptr_t* data);
    int16_t imageMode;
    FilterPlatformData* platformData;
    int16_t (*displayPixels)(const FilterPixelMap* source, const FilterRect* srcRect,
                             int32_t dstRow, int32_t dstCol, void* platformContext);
    FilterHandleProcs* handleProcs;
    int16_t (*colorServices)(FilterColorServices* info);
    /* Points inData and outData at the rectangles asked for now. An input rectangle of
     * another size than the image, taller than one row, gets a copy of the whole image
     * scaled to that size (the output likewise). */
    int16_t (*advanceState)(void);
} FilterRecord;

/* The entry, exported by the name its description gives. */
typedef void (*FilterEntry)(int16_t selector, FilterRecord* record, intptr_t* data,
                            int16_t* result);

#ifdef __cplusplus
}
#endif

#endif
