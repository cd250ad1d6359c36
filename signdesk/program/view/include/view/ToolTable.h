#pragma once
// The tools that the view's tool commands start: one row per command with the class test that
// decides whether the command does anything, the rule of its menu item, and how the tool is
// made. The rows are fixed here; each tool's code registers its class and its maker for its
// commands at start-up, into the table of the program's services. A command whose tool is not
// registered is disabled, except that the selection tool stands in as the framework's no-operation
// mode until one is registered, and the transformation command starts the selection tool until a
// transformation tool is.

#include <functional>
#include <map>

#include <win32/base.h>

struct AppSettings;
struct ToolOptions;
struct CRuntimeClass;
class COleOperatingMode;
class COleSheetView;
class CSignDoc;

// Nothing happens when the current tool is exactly the row's class (Exact) or of it or a
// subclass (Kind). Reversed: a current tool of the class (or a subclass) gives way to the
// selection tool, any other tool to the row's tool.
enum class ToolTest { Exact, Kind, Reversed };
// The menu item is enabled always (Always), while the document has a selection
// (WithSelection), or while it has one and the current tool fails the row's class test
// (WithSelectionUnlessCurrent). It is ticked while the current tool passes the class test
// (the kind test for Reversed).
enum class ToolEnable { Always, WithSelection, WithSelectionUnlessCurrent };

struct ToolRow {
    UINT command;
    ToolTest test;
    ToolEnable enable;
};

// What a tool is made for: the view it goes into, that view's design, the program's settings
// and the tools' options the program keeps (each may be null, as for a tool made outside a
// view).
struct ToolContext {
    COleSheetView* view = nullptr;
    CSignDoc* document = nullptr;
    AppSettings* settings = nullptr;
    ToolOptions* options = nullptr;
};

using MakeTool = std::function<COleOperatingMode*(const ToolContext& context)>;

// A tool's entry as its library hands it over: its row (command, class test, menu rule), the
// class the test and the tick go by, and its maker.
struct ToolEntry {
    ToolRow row;
    CRuntimeClass* toolClass = nullptr;
    MakeTool make;
};

// What a tool library hands its entries to: the view's table in the program, a test's own
// list elsewhere.
using ToolRegistrar = std::function<void(const ToolEntry& entry)>;

class ToolTable {
public:
    ToolTable();
    ~ToolTable();
    ToolTable(const ToolTable&) = delete;
    ToolTable& operator=(const ToolTable&) = delete;

    // The row of a tool command (a registered entry's own, else the fixed one), or null.
    const ToolRow* Find(UINT command) const;
    // The fixed rows.
    static const ToolRow* begin();
    static const ToolRow* end();

    // A tool's entry: the class its command tests and ticks by, and its maker (which may
    // throw; nothing is changed then). Registering again replaces the entry.
    void Register(UINT command, CRuntimeClass* toolClass, MakeTool make);
    // The same with the entry's own row, which then stands for the command's fixed one. A
    // command the table does not know is refused.
    void Register(const ToolEntry& entry);
    // The registrar that hands entries to this table.
    ToolRegistrar Registrar();
    // Back to the state before any registration (the stand-ins of the two selection commands).
    void Reset();
    BOOL IsRegistered(UINT command) const;
    CRuntimeClass* ClassOf(UINT command) const;

    // Whether the current tool passes the row's class test.
    BOOL IsCurrent(UINT command, const COleOperatingMode* current) const;
    // The tool the command installs over the current one, made for context, or null when
    // nothing happens (the class test, or no tool registered). Throws what the maker throws.
    COleOperatingMode* NewToolFor(UINT command, const COleOperatingMode* current,
                                  const ToolContext& context = {}) const;
    // The selection tool: made by the selection command's entry.
    COleOperatingMode* NewSelectionTool(const ToolContext& context = {}) const;
    // The menu item's state.
    void GetState(UINT command, const COleOperatingMode* current, BOOL hasSelection, BOOL& enabled,
                  BOOL& checked) const;

private:
    struct Entry;
    const Entry* EntryOf(UINT command) const;
    std::map<UINT, Entry> entries;
};
