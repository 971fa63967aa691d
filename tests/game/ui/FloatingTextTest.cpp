// The display's floating texts on the engine's own clock: merging of numbers, rounding, the label pool,
// growth, rise and fade, the stacking of the labels, real time under a paused game, and disabling.

#include "ScreenFixture.h"

#include "ui/HudFloatingText.h"

#include <engine/GameObject.h>

#include <gmock/gmock.h>

namespace {

using game::HudFloatingText;

class FloatingText : public uitest::ScreenTest {
protected:
    void SetUp() override {
        uitest::ScreenTest::SetUp();
        auto& object = eng.createObject("HudFloatingText");
        auto& holder = object.addComponent<ui::RectTransform>();
        holder.setSizeDelta({400, 300});
        hud = &object.addComponent<HudFloatingText>();
        eng.step(0.01);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : hud->activeEntries) out.push_back(e.text());
        return out;
    }
    HudFloatingText* hud = nullptr;
};

TEST_F(FloatingText, NumbersOfOneSignWithinASecondAddUpAndRoundHalvesToEven) {
    const ui::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    hud->add(0.0f, red, 1);  // nothing
    EXPECT_TRUE(hud->activeEntries.empty());
    hud->add(5.0f, red, 1);
    eng.step(0.5);
    hud->add(7.0f, blue, 4);  // merged: the first colour and stay stay
    hud->add(-3.0f, blue, 1);
    EXPECT_THAT(texts(), ::testing::UnorderedElementsAre("+12", "-3"));
    const auto merged = std::find_if(hud->activeEntries.begin(), hud->activeEntries.end(),
                                     [](const auto& e) { return e.value == 12; });
    ASSERT_NE(merged, hud->activeEntries.end());
    EXPECT_EQ(merged->color, red);
    EXPECT_EQ(merged->stay, 1.0f);
    eng.step(1.5);
    hud->add(7.0f, red, 1);  // too late to join
    const std::vector<std::string> now = texts();
    EXPECT_EQ(std::count(now.begin(), now.end(), "+7"), 1);

    const std::vector<std::pair<float, std::string>> rounding = {
        {2.5f, "+2"}, {3.5f, "+4"}, {-2.5f, "-2"}, {0.4f, "+0"}, {-7.6f, "-8"}};
    for (const auto& [value, shown] : rounding) EXPECT_EQ(HudFloatingText::numberText(value), shown) << value;
    hud->add("plain «text»", red, 1);
    EXPECT_EQ(texts().back(), "plain «text»");
}

TEST_F(FloatingText, LabelsArePooledGrowRiseFadeAndStackInRealTime) {
    hud->add("a", ui::Color::white(), 0);
    hud->add("b", ui::Color::white(), 2);
    EXPECT_EQ(hud->labelCounter, 2);
    game::ZELText* first = hud->activeEntries[0].label.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "0");
    EXPECT_EQ(hud->activeEntries[1].label->gameObject().name(), "1");
    EXPECT_FLOAT_EQ(first->transform().localScale().x, 0.01f);

    eng.setTimeScale(0);  // a paused game: the texts still move
    eng.step(0.125);
    EXPECT_NEAR(first->transform().localScale().x, 0.5f, 1e-4);
    eng.step(0.125);
    EXPECT_NEAR(first->transform().localScale().x, 1.0f, 1e-4);
    eng.step(1.25);  // 1.5 s into the rise of "a": halfway up, the smooth step at 0.5
    const auto& a = hud->activeEntries[0];
    EXPECT_EQ(a.text(), "a");
    EXPECT_NEAR(a.offset, 20.0f, 0.05f);
    EXPECT_NEAR(a.label->material->color.a, 1.0f - 0.15625f, 1e-3);  // alpha curve 1 -> 0 over 1..3 s
    // "b" starts to move later, so it sits lower; "a" is pushed above it by its height or its own rise.
    const auto& b = hud->activeEntries[1];
    const float bHeight = std::nearbyint(b.label->rectTransform()->rect().height);
    EXPECT_EQ(b.label->rectTransform()->anchoredPosition().y, 0.0f);
    EXPECT_GT(bHeight, 0.0f);
    EXPECT_EQ(a.label->rectTransform()->anchoredPosition().y, std::max(a.offset, bHeight));

    eng.step(1.6);  // "a" past the curves' end: back to the pool
    ASSERT_EQ(hud->freeEntries.size(), 1u);
    EXPECT_FALSE(first->gameObject().activeSelf());
    hud->add("c", ui::Color::white(), 1);  // reuses that label: no new object
    EXPECT_EQ(hud->labelCounter, 2);
    EXPECT_TRUE(hud->freeEntries.empty());
    EXPECT_EQ(first->getText(), "c");
    EXPECT_TRUE(first->gameObject().activeSelf());

    // Disabled: labels hidden and nothing added; enabled again, the same entries show.
    hud->setEnabled(false);
    hud->add("ignored", ui::Color::white(), 1);
    EXPECT_EQ(hud->activeEntries.size(), 2u);
    for (const auto& e : hud->activeEntries) EXPECT_FALSE(e.label->enabled());
    hud->setEnabled(true);
    eng.step(0.01);
    for (const auto& e : hud->activeEntries) EXPECT_TRUE(e.label->enabled());
    EXPECT_EQ(hud->getTexts().size(), 2u);
}

} // namespace
