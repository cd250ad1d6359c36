#pragma once
// The Outline command's options, kept for the program run.

struct OutlineOptions {
    float distance = 2.0f; // mm, 0.1..10000
    int count = 1;         // 1..100
    int bothSides = 0;     // 2660
    int outerOnly = 0;     // 2661
    int corner = 0;        // 2662
    int inward = 0;        // 2663
    int combined = 1;      // 2664
    int addSelected = 0;   // 2665
};
