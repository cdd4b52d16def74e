// The game's one bindings table as the window reads it: the README shows exactly the generated
// table, stored rebindings apply on top of the defaults, a damaged one keeps the default and
// says so, and keys shared by two actions show as conflicts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/register_all.h"
#include "engine/headless/memory_settings.h"
#include "frontends/window/bound_actions.h"

namespace bc {
namespace {

// Three steps up from tests/window/bindings_test.cpp: window, tests, then the root that holds
// README.md.
const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

std::vector<Binding> table() { return gameEntry().controls.bindings; }

// The index found here also serves the BoundAction vectors, which run parallel to the table. An
// unknown id fails the test but returns 0, so the caller goes on with the first row.
std::size_t row(const std::vector<Binding>& t, std::string_view id) {
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].id == id) return i;
    ADD_FAILURE() << "no action " << id;
    return 0;
}

TEST(BindingsTable, TheReadmeShowsTheGeneratedTable) {
    std::ifstream in(kSource / "README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    // The whole generated table has to occur in the README as one unbroken run of text, so a
    // changed space or row order fails too.
    const std::string generated = bindingsMarkdown(table());
    EXPECT_NE(readme.str().find(generated), std::string::npos)
        << "README.md's bindings table is not the one `bikechase --bindings-table` prints:\n" << generated;
}

TEST(BindingsTable, StoredRebindingsApplyAndDamagedOnesKeepTheDefault) {
    const std::vector<Binding> t = table();
    const std::size_t throttle = row(t, "throttle"), boost = row(t, "boost"), camera = row(t, "camera");
    MemorySettings store;
    store.setInt("Binding.throttle.Key1", 12);        // I
    store.setInt("Binding.throttle.Key2", 0);         // unbound
    store.setString("Binding.boost.Pad1", "-righty");
    store.setString("Binding.boost.Pad2", "none");
    struct Damaged {
        const char* key;
        std::variant<int, const char*> value;
        const char* named;  // in the warning
    };
    // One bad value for each of the camera's four slots: a number out of range, an unknown input
    // name, text where a key number belongs, and a number where an input name belongs. The array's
    // order is the order in which the warnings are expected.
    const Damaged damaged[] = {
        {"Binding.camera.Key1", -4, "Binding.camera.Key1 holds -4, no key; using C"},
        {"Binding.camera.Pad1", "trigger9", "Binding.camera.Pad1 holds 'trigger9', no controller input; using y"},
        {"Binding.camera.Key2", "W", "Binding.camera.Key2 holds 'W', no key; using none"},
        {"Binding.camera.Pad2", 3, "Binding.camera.Pad2 holds 3, no controller input; using none"},
    };
    for (const Damaged& d : damaged) {
        if (std::holds_alternative<int>(d.value)) store.setInt(d.key, std::get<int>(d.value));
        else store.setString(d.key, std::get<const char*>(d.value));
    }
    std::vector<std::string> warnings;
    const std::vector<BoundAction> bound = loadBindings(t, store, warnings);
    EXPECT_EQ(bound[throttle].keys, (std::array<int, 2>{12, 0}));
    EXPECT_EQ(padInputText(bound[boost].pad[0]), "-righty");
    EXPECT_TRUE(bound[boost].pad[1].none());
    EXPECT_EQ(bound[camera], defaultBindings(t)[camera]) << "every damaged value keeps its default";
    // An assertion, because the loop below uses the same index for both lists. The exact count
    // also shows that 0 and "none", stored above for throttle and boost, mean unbound and raise no
    // warning.
    ASSERT_EQ(warnings.size(), std::size(damaged));
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_NE(warnings[i].find(damaged[i].named), std::string::npos) << warnings[i];
    EXPECT_EQ(store.getInt("Binding.camera.Key1"), -4) << "a damaged value stays in the store";

    // Saved and read back, an action's inputs come out as they went in.
    MemorySettings fresh;
    // Keeps the pad inputs read from the first store, "-righty" and none, and changes only the
    // keys, so the round trip covers both kinds of input and an empty slot of each.
    BoundAction mine = bound[boost];
    mine.keys = {4, 0};
    saveBinding(t[boost], mine, fresh);
    saveBinding(t[camera], defaultBindings(t)[camera], fresh);
    // Drops the four warnings of the first load, so the check below speaks of the second one
    // alone.
    warnings.clear();
    const std::vector<BoundAction> again = loadBindings(t, fresh, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(again[boost], mine);
    EXPECT_EQ(again[camera], defaultBindings(t)[camera]);
}

TEST(BindingsTable, SharedInputsShowAsConflictsBothWays) {
    const std::vector<Binding> t = table();
    std::vector<BoundAction> bound = defaultBindings(t);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_TRUE(conflictsOf(t, bound, i).empty()) << t[i].id << " by default";
    const std::size_t steer = row(t, "steerLeft"), throttle = row(t, "throttle"), gear = row(t, "gearUp"),
                      brake = row(t, "handBrake");
    // Slots are compared across the whole action: gear up's second pad input clashes with the hand
    // brake's first.
    bound[steer].keys[1] = bound[throttle].keys[1];  // W
    bound[gear].pad[1] = bound[brake].pad[0];        // A
    EXPECT_EQ(conflictsOf(t, bound, steer), std::vector<std::string>{"Throttle"});
    EXPECT_EQ(conflictsOf(t, bound, throttle), std::vector<std::string>{"Steer left"});
    EXPECT_EQ(conflictsOf(t, bound, gear), std::vector<std::string>{"Hand brake"});
    // Both gear actions now hold 0 in both key slots; equal zeros must not count as a shared key.
    bound[gear].keys = {0, 0};
    bound[row(t, "gearDown")].keys = {0, 0};
    EXPECT_TRUE(conflictsOf(t, bound, row(t, "gearDown")).empty()) << "no key is no conflict";
}

// Every controller input has a name of one form wherever it is shown: words, each capitalised
// as the first only, none run together ("Rightstick") and no two alike.
TEST(BindingsTable, EveryControllerInputHasOneFormOfName) {
    std::vector<std::string> names;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) names.push_back(padButtonLabel(static_cast<SDL_GameControllerButton>(b)));
    // Each of the four stick axes gives two names and each of the two triggers one, so ten join
    // the button names.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const std::string axis = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
        names.push_back(padInputLabel(parsePadInput("+" + axis)));
        // A trigger moves one way only.
        if (a < SDL_CONTROLLER_AXIS_TRIGGERLEFT) names.push_back(padInputLabel(parsePadInput("-" + axis)));
    }
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        ASSERT_FALSE(n.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(n[0])));
        // Starts at 1 because each capital is judged by the character before it: one after a space
        // passes, one after a letter fails.
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (std::isupper(static_cast<unsigned char>(n[i]))) {
                EXPECT_EQ(n[i - 1], ' ') << "a capital inside a word";
            }
        }
        // The search is for lower case, so a name that begins with the capitalised word is not
        // matched. In "Rightstick" the match at 5 follows a 't' and fails; in "Right stick press"
        // it follows a space and passes.
        for (const char* runTogether : {"stick", "shoulder", "trigger"}) {
            if (const auto at = n.find(runTogether); at != std::string::npos && at > 0) {
                EXPECT_TRUE(n[at - 1] == ' ' || n[at - 1] == '-') << "run together";
            }
        }
        // The name counts itself, so 1 means no other input has it.
        EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << "two inputs share the name";
    }
    // Without a sign "rightstick" is the button under the stick, while a sign picks a direction of
    // an axis: plus on "lefty" is down.
    EXPECT_EQ(padInputLabel(parsePadInput("rightstick")), "Right stick press");
    EXPECT_EQ(padInputLabel(parsePadInput("+lefty")), "Left stick down");
    EXPECT_EQ(padInputLabel(parsePadInput("leftshoulder")), "Left shoulder");
    EXPECT_EQ(padInputLabel({}), "");
}

}  // namespace
}  // namespace bc
