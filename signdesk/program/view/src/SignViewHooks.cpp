/*
 * Holds the one SignViewHooks table every caller shares, built on first use.
 */
#include "view/SignViewHooks.h"

SignViewHooks& ViewHooks() {
    static SignViewHooks hooks;
    return hooks;
}
