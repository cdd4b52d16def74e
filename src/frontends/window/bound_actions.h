#pragma once
// The player's keys and controller inputs for each action of the game's bindings table: the
// table's defaults, with the rebindings kept in the settings store on top.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "frontends/window/pad_input.h"
#include "platform/front_end.h"
#include "platform/settings.h"

namespace bc {

struct BoundAction {
    std::array<int, 2> keys{};  // scancodes; 0 for none
    std::array<PadInput, 2> pad{};
    bool operator==(const BoundAction&) const = default;
};

// The table's defaults, one entry per row. Throws std::invalid_argument naming the row and the
// input for a controller input of no known name.
std::vector<BoundAction> defaultBindings(std::span<const Binding> table);

// The table's defaults with the store's rebindings on top. A stored value that names no key or
// controller input keeps the default, stays in the store untouched, and adds a line to `warnings`
// that names the key and the value.
std::vector<BoundAction> loadBindings(std::span<const Binding> table, const SettingsStore& store,
                                      std::vector<std::string>& warnings);
// Writes one action's inputs.
void saveBinding(const Binding& row, const BoundAction& bound, SettingsStore& store);

// The settings-store key of a row's key (slot 0, 1) or controller input (slot 0, 1).
std::string bindingKey(const Binding& row, bool pad, int slot);

// "Left", "W", "Left Shift"; "" for none.
std::string keyLabel(int scancode);

// The other actions that share a key or a controller input with action `index`, by label.
std::vector<std::string> conflictsOf(std::span<const Binding> table, std::span<const BoundAction> bound, std::size_t index);

}  // namespace bc

namespace bc {

// One help-page row per action, with its keys and controller inputs as bound now.
std::vector<HelpRow> bindingHelpRows(std::span<const Binding> table, std::span<const BoundAction> bound);

// The table's defaults as a markdown table, for the README.
std::string bindingsMarkdown(std::span<const Binding> table);

}  // namespace bc
