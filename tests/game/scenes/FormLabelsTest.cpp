// Every text input and drop-down list of the shipped screens shows its value: typed text and a chosen entry
// stay in sight on the form, not only in the widget's state.

#include "SceneFixture.h"

#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class FormLabels : public scenetest::SceneTest {};

TEST_F(FormLabels, EveryShippedInputAndPopupShowsWhatItHolds) {
    int forms = 0;
    for (const auto& entry : fs::directory_iterator("content/resources/ui")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        // The quotes are part of the search, so only a whole JSON string with that name matches.
        // Files that mention neither control are skipped before a screen is built from them.
        if (body.find("\"UIInput\"") == std::string::npos && body.find("\"UIPopupList\"") == std::string::npos) continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        engine::GameObject* screen = game::ZELUtil::instantiate(name);
        ASSERT_NE(screen, nullptr);
        eng.step();
        ++forms;
        for (ui::UIInput* input : screen->getComponentsInChildren<ui::UIInput>(true)) {
            SCOPED_TRACE(input->gameObject().name());
            ui::UILabel* label = input->label.get();
            ASSERT_NE(label, nullptr);
            input->setValue("1 Tall Tale");
            // An input left empty would match an empty label, so the comparison below proves
            // something only once a value is held.
            ASSERT_FALSE(input->value().empty());
            // The label is held against value(), not the typed text, so an input that alters what
            // it accepts can still pass.
            EXPECT_EQ(label->text(), input->value());
        }
        for (ui::UIPopupList* popup : screen->getComponentsInChildren<ui::UIPopupList>(true)) {
            SCOPED_TRACE(popup->gameObject().name());
            // The second entry is chosen below and read as items[1], so a shorter list must end
            // the test here.
            ASSERT_GE(popup->items.size(), 2u);
            ui::UILabel* label = popup->textLabel.get();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), popup->value()) << "the first sight shows the preset entry";
            popup->select(1);
            EXPECT_EQ(label->text(), popup->items[1]);
        }
        eng.destroy(screen);
        eng.step();
    }
    // With no matching template the loop checks nothing and would pass, so the count must reach
    // two.
    EXPECT_GE(forms, 2) << "the quest maker and the forum composer";
}

} // namespace
