#pragma once
// What the program's wiring hands the application at start-up: the parts built above it that
// the application's template, documents and views call. The view's floor extends it with what
// the views and tools take (view/Services.h); the application owns the one value and its
// template hands it to every document it makes.

#include <doc/DocumentServices.h>

struct CRuntimeClass;

struct AppServices {
    virtual ~AppServices() = default;
    // The view of the document template; without one, the framework's sheet view.
    CRuntimeClass* viewClass = nullptr;
    // Handed to every document the template makes.
    DocumentServices document;
};
