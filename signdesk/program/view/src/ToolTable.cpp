/*
 * Maps tool command ids to the class and maker of their tool, and uses that to say whether a
 * command's tool is current, whether its button is enabled or checked, and to make a new tool. The
 * fixed Rows list decides which commands exist: registration for any other id is ignored, and a
 * registered entry may bring its own row to replace the fixed one. Find picks the row and EntryOf
 * the class and maker, and Passes compares the current mode against that class. Until a selection
 * tool registers, the selection command falls back to a no-operation mode.
 */
#include "view/ToolTable.h"

#include <optional>

#include <mfc/CObject.h>
#include <sheet/FrameworkModes.h>

#include "view/SignViewIds.h"

namespace {

using namespace SignViewIds;

// Exact matches only the current mode's own runtime class. Kind and Reversed also accept derived
// classes, and Reversed also makes the command fall back to the selection tool. The enable rule is
// read by GetState.
constexpr ToolRow Rows[] = {
    {TransformTool, ToolTest::Reversed, ToolEnable::WithSelection},
    {SelectTool, ToolTest::Exact, ToolEnable::Always},
    {NodeEditTool, ToolTest::Exact, ToolEnable::Always},
    {FreehandTool, ToolTest::Exact, ToolEnable::Always},
    {RegShapeTool, ToolTest::Exact, ToolEnable::Always},
    {RectangleTool, ToolTest::Exact, ToolEnable::Always},
    {EllipseTool, ToolTest::Exact, ToolEnable::Always},
    {TextTool, ToolTest::Exact, ToolEnable::Always},
    {ColoringTool, ToolTest::Exact, ToolEnable::Always},
    {DistortionTool, ToolTest::Kind, ToolEnable::WithSelectionUnlessCurrent},
    {PerspectiveTool, ToolTest::Kind, ToolEnable::WithSelection},
    {EnvelopeTool, ToolTest::Kind, ToolEnable::WithSelection},
    {EnvSphereTool, ToolTest::Kind, ToolEnable::WithSelection},
    {SphereTool, ToolTest::Kind, ToolEnable::WithSelection},
    {FontEditTool, ToolTest::Kind, ToolEnable::Always},
    {AlignTool, ToolTest::Kind, ToolEnable::Always},
    {FillTool, ToolTest::Exact, ToolEnable::Always},
    {TransparencyTool, ToolTest::Exact, ToolEnable::Always},
    {ShadowTool, ToolTest::Kind, ToolEnable::WithSelection},
    {StripeTool, ToolTest::Kind, ToolEnable::Always},
    {MeasureTool, ToolTest::Kind, ToolEnable::Always},
    {DimLineTool, ToolTest::Kind, ToolEnable::Always},
};

} // namespace

struct ToolTable::Entry {
    CRuntimeClass* toolClass = nullptr;
    MakeTool make;
    // The entry's own row, when it brought one.
    std::optional<ToolRow> row;
};

namespace {

// A missing mode or class never passes. Every test but Exact uses IsKindOf, so a mode derived from
// the class passes too.
BOOL Passes(const ToolRow& row, CRuntimeClass* toolClass, const COleOperatingMode* current) {
    if (current == nullptr || toolClass == nullptr) return FALSE;
    if (row.test == ToolTest::Exact) return current->GetRuntimeClass() == toolClass;
    return current->IsKindOf(toolClass);
}

} // namespace

namespace {

// Linear search; the first row with the id wins.
const ToolRow* FixedRow(UINT command) {
    for (const ToolRow& row : Rows)
        if (row.command == command) return &row;
    return nullptr;
}

} // namespace

ToolTable::ToolTable() = default;
ToolTable::~ToolTable() = default;

// Registered entries win. Only the selection command has a fallback: a function-local static made
// once, whose empty row leaves Find on the fixed row.
const ToolTable::Entry* ToolTable::EntryOf(UINT command) const {
    auto it = entries.find(command);
    if (it != entries.end()) return &it->second;
    if (command == SelectTool) {
        // The selection command's stand-in until the selection tool registers.
        static const Entry standIn{RUNTIME_CLASS(COleNoOperationMode),
                                   [](const ToolContext&) { return new COleNoOperationMode; },
                                   std::nullopt};
        return &standIn;
    }
    return nullptr;
}

// A row that came with the entry replaces the fixed one; otherwise the fixed row is used.
const ToolRow* ToolTable::Find(UINT command) const {
    auto it = entries.find(command);
    if (it != entries.end() && it->second.row) return &*it->second.row;
    return FixedRow(command);
}

// begin and end walk only the fixed rows, never rows brought by registered entries.
const ToolRow* ToolTable::begin() {
    return std::begin(Rows);
}

const ToolRow* ToolTable::end() {
    return std::end(Rows);
}

// Ignored for ids missing from Rows or for an empty maker. Registering an id again replaces its
// entry, and this overload drops any earlier own row.
void ToolTable::Register(UINT command, CRuntimeClass* toolClass, MakeTool make) {
    if (FixedRow(command) == nullptr || !make) return;
    entries[command] = Entry{toolClass, std::move(make), std::nullopt};
}

void ToolTable::Register(const ToolEntry& entry) {
    if (FixedRow(entry.row.command) == nullptr || !entry.make) return;
    entries[entry.row.command] = Entry{entry.toolClass, entry.make, entry.row};
}

// The returned function holds this table's pointer, so it must not be called once the table is
// gone.
ToolRegistrar ToolTable::Registrar() {
    return [this](const ToolEntry& entry) { Register(entry); };
}

void ToolTable::Reset() {
    entries.clear();
}

BOOL ToolTable::IsRegistered(UINT command) const {
    return EntryOf(command) != nullptr;
}

CRuntimeClass* ToolTable::ClassOf(UINT command) const {
    const Entry* entry = EntryOf(command);
    return entry != nullptr ? entry->toolClass : nullptr;
}

BOOL ToolTable::IsCurrent(UINT command, const COleOperatingMode* current) const {
    const ToolRow* row = Find(command);
    return row != nullptr && Passes(*row, ClassOf(command), current);
}

COleOperatingMode* ToolTable::NewSelectionTool(const ToolContext& context) const {
    return EntryOf(SelectTool)->make(context);
}

// For a Reversed row, the command starts the selection tool instead while its tool is current or
// before it registers. For other rows null comes back when the tool is unregistered or already
// current, and the caller then keeps the current mode.
COleOperatingMode* ToolTable::NewToolFor(UINT command, const COleOperatingMode* current,
                                         const ToolContext& context) const {
    const ToolRow* row = Find(command);
    if (row == nullptr) return nullptr;
    const Entry* entry = EntryOf(command);
    if (row->test == ToolTest::Reversed) {
        // Until a transformation tool registers, the command starts the selection tool.
        if (entry == nullptr || Passes(*row, entry->toolClass, current))
            return NewSelectionTool(context);
        return entry->make(context);
    }
    if (entry == nullptr || Passes(*row, entry->toolClass, current)) return nullptr;
    return entry->make(context);
}

// checked needs a registered, current tool. Unregistered rows stay disabled, except Reversed ones,
// whose command still works through the selection tool. Example: a current distortion tool with a
// selection gives checked TRUE and, by WithSelectionUnlessCurrent, enabled FALSE.
void ToolTable::GetState(UINT command, const COleOperatingMode* current, BOOL hasSelection,
                         BOOL& enabled, BOOL& checked) const {
    enabled = FALSE;
    checked = FALSE;
    const ToolRow* row = Find(command);
    if (row == nullptr) return;
    const Entry* entry = EntryOf(command);
    checked = entry != nullptr && Passes(*row, entry->toolClass, current);
    if (entry == nullptr && row->test != ToolTest::Reversed) return;
    switch (row->enable) {
    case ToolEnable::Always:
        enabled = TRUE;
        break;
    case ToolEnable::WithSelection:
        enabled = hasSelection;
        break;
    case ToolEnable::WithSelectionUnlessCurrent:
        enabled = hasSelection && !checked;
        break;
    }
}
