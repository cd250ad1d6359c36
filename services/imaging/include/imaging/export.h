/*
 * Defines IMAGING_API, which gives the toolkit's entries default symbol visibility so the shared
 * library exports them.
 */
#pragma once
#define IMAGING_API __attribute__((visibility("default")))
