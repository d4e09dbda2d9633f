/*
 * Checks the single shared keyboard and the text fields that take turns with it. The fixture puts
 * two fields in a form, both with the same Journal as delegate, so the order of their editing
 * callbacks can be read from one list. Focus moves by becomeFirstResponder, resignFirstResponder,
 * endEditing or a tap. Typing, caret moves, copy and cut are then called on the keyboard and act
 * on the field that has it.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextFieldDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Records the editing callbacks of several fields in one list.
struct Journal : TextFieldDelegate {
    std::vector<std::string> calls;
    // No value means the delegate gives no answer, which is the state at the start of each test.
    std::optional<bool> clearAnswer;
    // The placeholder serves as the field's name in the journal, so it must be set before the
    // first callback.
    std::string name(TextField& field) { return field.placeholder(); }
    void textFieldDidBeginEditing(TextField& f) override { calls.push_back(name(f) + " begin"); }
    void textFieldDidEndEditing(TextField& f) override { calls.push_back(name(f) + " end"); }
    std::optional<bool> textFieldShouldClear(TextField& f) override {
        calls.push_back(name(f) + " clear?");
        return clearAnswer;
    }
    std::optional<bool> textFieldShouldReturn(TextField& f) override {
        calls.push_back(name(f) + " return");
        return true;
    }
};

class KeyboardTest : public testing::ScreenEnvironment {
  protected:
    KeyboardTest() {
        // Made before the fields, because field() hands it to each of them as the delegate.
        journal = std::make_shared<Journal>();
        form = make<View>(Rect{0, 0, 320, 200});
        window->addSubview(form);
        first = field("first", {20, 20, 280, 30});
        second = field("second", {20, 100, 280, 30});
        // Differs from the first field's default, so the tests can see the keyboard take on the
        // settings of whichever field has it.
        second->setReturnKeyType(ReturnKeyType::Search);
    }

    std::shared_ptr<TextField> field(const std::string& name, Rect frame) {
        auto f = make<TextField>(frame);
        f->setPlaceholder(name);
        f->setDelegate(journal);
        form->addSubview(f);
        return f;
    }

    Keyboard& keyboard = Keyboard::shared();
    std::shared_ptr<Journal> journal;
    std::shared_ptr<View> form;
    std::shared_ptr<TextField> first, second;
};

TEST_F(KeyboardTest, OneInputHasTheKeyboardAndHandsItOver) {
    EXPECT_FALSE(keyboard.isVisible());
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.firstResponder(), first);
    EXPECT_EQ(keyboard.returnKeyType(), ReturnKeyType::Default);

    // The second field asks while the first still has the keyboard; nobody resigns by hand.
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_TRUE(second->isEditing());
    EXPECT_EQ(keyboard.returnKeyType(), ReturnKeyType::Search);
    // The old input ends its editing before the new one begins.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"first begin", "first end", "second begin"}));

    EXPECT_TRUE(second->becomeFirstResponder());  // already: nothing more
    EXPECT_TRUE(second->resignFirstResponder());
    EXPECT_TRUE(first->resignFirstResponder());  // did not have it: nothing
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(journal->calls.back(), "second end");
    // The four entries are one begin and one end for each field, so neither of the needless calls
    // above reported anything.
    EXPECT_EQ(journal->calls.size(), 4u);
}

TEST_F(KeyboardTest, InputsThatCannotEditRefuseTheKeyboard) {
    // Never added to a superview, so it is in no window.
    auto detached = make<TextField>(Rect{0, 0, 100, 30});
    EXPECT_FALSE(detached->becomeFirstResponder());
    first->setHidden(true);
    EXPECT_FALSE(first->becomeFirstResponder());
    second->setUserInteractionEnabled(false);
    EXPECT_FALSE(second->becomeFirstResponder());
    EXPECT_FALSE(keyboard.isVisible());
    // A refusal comes before any editing, so no begin was reported.
    EXPECT_TRUE(journal->calls.empty());
}

TEST_F(KeyboardTest, EndEditingResignsOnlyAnInputInsideTheView) {
    auto other = make<View>(Rect{0, 300, 320, 100});
    window->addSubview(other);
    first->becomeFirstResponder();
    // The result is true although nothing was ended: no input inside this view is left editing.
    // The first field keeps the keyboard.
    EXPECT_TRUE(keyboard.endEditing(*other));
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(keyboard.endEditing(*form));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_FALSE(keyboard.isVisible());

    second->becomeFirstResponder();
    // A view counts as inside itself, so an input can be passed directly.
    EXPECT_TRUE(keyboard.endEditing(*second));
    EXPECT_FALSE(keyboard.isVisible());
}

TEST_F(KeyboardTest, TypingGoesToTheFirstResponder) {
    EXPECT_FALSE(keyboard.type("lost"));
    first->becomeFirstResponder();
    EXPECT_TRUE(keyboard.type("壁纸"));
    // The line break is dropped and "ab" goes in. One deletion then leaves the "a" expected below.
    EXPECT_TRUE(keyboard.type("a\nb"));
    EXPECT_TRUE(keyboard.deleteBackward());
    EXPECT_EQ(first->text(), "壁纸a");
    // The two deletions take "a" and then "纸". Each removes a whole character, though the second
    // is several bytes in UTF-8.
    keyboard.deleteBackward();
    keyboard.deleteBackward();
    EXPECT_EQ(first->text(), "壁");
    // The delegate answers true, but the field still keeps the keyboard.
    EXPECT_TRUE(keyboard.pressReturn());
    EXPECT_EQ(journal->calls.back(), "first return");
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(second->text(), "");
}

TEST_F(KeyboardTest, TheCaretMovesByCharactersAndTypingGoesThere) {
    using Motion = TextInput::CaretMotion;
    EXPECT_FALSE(keyboard.moveCaret(Motion::Left));
    first->becomeFirstResponder();
    // Leaves the caret at the end, so the first step to the left puts it between "a" and "b".
    first->setText("壁纸ab");
    struct Step {
        Motion motion;
        const char* typed;
        const char* expected;
    };
    // Each step moves the caret, types (or, for an empty text, deletes backward) and checks the text.
    const Step steps[] = {
        {Motion::Left, "X", "壁纸aXb"},   {Motion::Start, "S", "S壁纸aXb"},   {Motion::Right, "", "S纸aXb"},
        {Motion::Right, "R", "S纸RaXb"},  {Motion::End, "E", "S纸RaXbE"},     {Motion::Start, "", "S纸RaXbE"},
        {Motion::Left, "L", "LS纸RaXbE"}, {Motion::End, "\nN", "LS纸RaXbEN"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        EXPECT_TRUE(keyboard.moveCaret(step.motion));
        if (*step.typed)
            keyboard.type(step.typed);
        else
            keyboard.deleteBackward();
        EXPECT_EQ(first->text(), step.expected);
    }
    // Text set by code puts the caret back at the end.
    keyboard.moveCaret(Motion::Start);
    first->setText("new");
    keyboard.type("!");
    EXPECT_EQ(first->text(), "new!");
}

TEST_F(KeyboardTest, CopyAndCutTakeTheWholeText) {
    // Without a first responder there is no text to give, which differs from giving an empty one.
    EXPECT_FALSE(keyboard.copy());
    EXPECT_FALSE(keyboard.cut());
    first->becomeFirstResponder();
    keyboard.type("风景 1");
    EXPECT_EQ(keyboard.copy(), "风景 1");
    EXPECT_EQ(first->text(), "风景 1");
    EXPECT_EQ(keyboard.cut(), "风景 1");
    EXPECT_EQ(first->text(), "");
    // Typing still works after the cut, so the caret did not stay behind at its old place in the
    // removed text.
    keyboard.type("x");
    EXPECT_EQ(first->text(), "x");
}

TEST_F(KeyboardTest, TapsFocusAFieldOrClearIt) {
    finger.tapAt({100, 35});
    EXPECT_TRUE(first->isFirstResponder());

    second->setText("old");
    second->setClearButtonMode(TextFieldViewMode::Always);
    journal->clearAnswer = false;
    // Near the right end of the second field, which spans x 20 to 300 and y 100 to 130.
    finger.tapAt({290, 115});  // the clear button: refused
    EXPECT_EQ(second->text(), "old");
    // With no answer from the delegate the field goes ahead and clears.
    journal->clearAnswer = std::nullopt;
    finger.tapAt({290, 115});
    EXPECT_EQ(second->text(), "");
    EXPECT_TRUE(first->isFirstResponder());
    // No "second begin" appears: a tap on the clear button asks about clearing but doesn't move
    // the focus.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"first begin", "second clear?", "second clear?"}));
}

TEST_F(KeyboardTest, AFieldTakenOutOfItsSuperviewGivesTheKeyboardUp) {
    first->becomeFirstResponder();
    first->removeFromSuperview();
    EXPECT_FALSE(keyboard.isVisible());
    // Removal ends the editing in the usual way, so the delegate hears of it although nobody
    // resigned.
    EXPECT_EQ(journal->calls.back(), "first end");
}

}  // namespace
}  // namespace kit
