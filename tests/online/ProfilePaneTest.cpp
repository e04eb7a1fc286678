// The profile pane in the shipped main scene: the nickname editor, the backend's answers to a name
// change, and an avatar pick during an edit.
#include <nlohmann/json.hpp>

#include "content/AvatarDB.h"
#include "online/IdentityController.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "ui/InterfaceTestFixture.h"

namespace {

const std::string kPane = "Canvas/AvatarPane";
const std::string kContent = kPane + "/Frame/Scroll View/Viewport/Content";

// Drives the pane by scene path and through its controller. A test opens the pane, types into the
// field, presses the one button that both opens and accepts, then hands the recorded request its
// reply through answer(). Nothing is answered on its own, so a test decides when and with what the
// backend replies.
class ProfilePaneTest : public InterfaceTest {
  protected:
    void SetUp() override {
        // The base fixture has to be set up first. A failed avatar load is a fatal assertion, so
        // the test body is then skipped.
        InterfaceTest::SetUp();
        ASSERT_TRUE(GameModel::loadAvatarDB());
    }
    void open() {
        load();
        press("settings");
        press("avatar");
        driver_->advanceFrames(2);
    }
    // The helpers below dereference what this returns straight away, so they may be called only
    // once the scene is loaded and while these paths exist in it.
    engine::GameObject* find(const std::string& path) { return driver_->engine().findQuiet(path); }
    IdentityController& ctl() { return *find(kPane)->getComponent<IdentityController>(); }
    engine::TextInput& field() {
        return *find(kContent + "/NameRow/NicknameField")->getComponent<engine::TextInput>();
    }
    std::string label() {
        return find(kContent + "/NameRow/NicknameField/ChangeButton/Label")
            ->getComponent<engine::Text>()
            ->text;
    }
    std::string result() { return find(kContent + "/NameResult")->getComponent<engine::Text>()->text; }
    float borderWidth() { return find(kContent + "/NameRow/NicknameBorder")->rect().sizeDelta.x; }
    void tapChange() {
        // The same button carries "Change" while the editor is closed and "Accept" while it is
        // open, so this opens or submits depending on nameEntryState. A press the button does not
        // take is a test failure.
        ASSERT_TRUE(
            find(kContent + "/NameRow/NicknameField/ChangeButton")->getComponent<engine::Button>()->press());
        driver_->advanceFrames(1);
    }
    // Opens the editor, types `name` over the shown one and accepts it with the button.
    void enter(const std::string& name) {
        // After a refusal the editor is still open. Tapping first would then submit the old text,
        // so the opening tap is made only from state 0.
        if (ctl().nameEntryState == 0) tapChange();
        field().setText(name);
        tapChange();
    }
    std::vector<nlohmann::json> nameRequests() {
        std::vector<nlohmann::json> out;
        // Other cloud scripts go through the same call, so the script name is checked as well.
        // Bodies come out in the order they were sent, which lets tests index them.
        for (size_t i : backend().callsOf("runCloudScript"))
            if (backend().calls()[i].script == "ChangeName")
                out.push_back(nlohmann::json::parse(backend().calls()[i].body));
        return out;
    }
    void answer(const std::string& reply) {
        // Record uploads made meanwhile arrive first.
        for (size_t i : backend().callsOf("updateEntitySingleton")) backend().succeed(i, "{}");
        const auto calls = backend().callsOf("runCloudScript");
        ASSERT_FALSE(calls.empty());
        // The reply goes to the newest cloud script call, whichever script that is, so the name
        // request must be the last one made when this is used.
        backend().succeed(calls.back(), reply);
        driver_->advanceFrames(1);
    }
};

TEST_F(ProfilePaneTest, ThePaneOpensClosedOnTheStoredNameWithTheBorderAroundIt) {
    struct Case {
        std::string nickname, shown;
    } cases[] = {{"", "Me"}, {"Wordsmith Extraordinaire", "Wordsmith Extraordinaire"}};
    float widths[2];
    for (int i = 0; i < 2; ++i) {
        // The stored name is set before opening because the pane reads it into the field then. An
        // empty name is shown as "Me".
        prefs().nickname = cases[i].nickname;
        open();
        EXPECT_EQ(field().text(), cases[i].shown);
        EXPECT_FALSE(field().interactable);
        EXPECT_EQ(label(), "Change");
        EXPECT_EQ(ctl().nameEntryState, 0);
        const auto* text = find(kContent + "/NameRow/NicknameField/Text")->getComponent<engine::Text>();
        widths[i] = borderWidth();
        // The border follows the measured text with 20 units added: a name measuring 100 wide gets
        // a border 120 wide. The measurement uses the label's own font and size, so a change of
        // either in the scene does not break the check.
        EXPECT_FLOAT_EQ(widths[i],
                        engine::Text::measurer().measure(cases[i].shown, text->fontSize, text->font).x + 20);
        EXPECT_FLOAT_EQ(find(kContent + "/NameRow/NicknameField")->rect().sizeDelta.y, 60);
        // Two steps back undo the two presses in open(), so the second case starts from the same
        // place.
        press("back");
        press("back");
    }
    EXPECT_GT(widths[1], widths[0]);
}

// "Me" is what an empty name is shown as, so it is refused in either case of letters. Accented
// Latin letters are reduced to their base letter, "José" to "Jose", while quotes and apostrophes
// pass through. A name in Cyrillic is refused like an empty one.
TEST_F(ProfilePaneTest, NamesAreCleanedAndTheReservedOrEmptyOnesRefusedOnTheDevice) {
    struct Case {
        std::string typed;
        const char* sent;     // nullptr: no request
        const char* message;  // shown at once
    } cases[] = {
        {"Me", nullptr, "Name unallowed. Try again."},
        {"mE", nullptr, "Name unallowed. Try again."},
        {"Жанна", nullptr, "Name unallowed. Try again."},
        {"", nullptr, "Name unallowed. Try again."},
        {"José", "Jose", ""},
        {"Zoë Brontë", "Zoe Bronte", ""},
        {"Al \"Ace\" O'Neil", "Al \"Ace\" O'Neil", ""},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both the recorded calls and the message outlast a row. Without clearing them, a row
        // would count the previous row's request or read its message.
        backend().clear();
        find(kContent + "/NameResult")->getComponent<engine::Text>()->text = "";
        enter(c.typed);
        const auto sent = nameRequests();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0]["newName"], c.sent);
            // No request in this test is answered, so the stored name is still empty and is sent
            // as the current one in each accepted row.
            EXPECT_EQ(sent[0]["curName"], "");
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(result(), c.message);
        // Either way the editor stays open until an answer.
        EXPECT_EQ(ctl().nameEntryState, 1);
        EXPECT_EQ(label(), "Accept");
    }
    // Sending a name does not store it; that waits for a successful reply.
    EXPECT_EQ(prefs().nickname, "");
}

// The rows share one open editor, so the order matters: the refusals come first and leave "Old" in
// place, and the accepted reply comes last because it closes the editor. A code of 1.9 counts as
// 1, whereas 1e999 does not fit a double and the string "0" is not taken for a number, so both end
// as a general failure.
TEST_F(ProfilePaneTest, TheBackendsAnswerDecidesWhetherTheNameIsKept) {
    struct Case {
        std::string reply;
        const char* message;
        bool kept;
    } cases[] = {
        {R"({"data":{"response":{"error":1}}})", "Name already taken. Try again.", false},
        {R"({"data":{"response":{"error":400}}})", "Name unallowed. Try again.", false},
        {R"({"data":{"response":{"error":1.9}}})", "Name already taken. Try again.", false},
        {R"({"data":{"response":{"error":1e999}}})", "Name change failed. Try again.", false},
        {R"({"data":{"response":{"error":"0"}}})", "Name change failed. Try again.", false},
        {R"({"data":{"response":{}}})", "Name change failed. Try again.", false},
        {R"({"data":{}})", "Name change failed. Try again.", false},
        {"not json", "Name change failed. Try again.", false},
        {"", "Name change failed. Try again.", false},
        {R"({"data":{"response":{"error":0}}})", "Name Changed", true},
    };
    prefs().nickname = "Old";
    open();
    // Signed in and online, the state in which the kept name is expected to be uploaded at the
    // end.
    GameModel::authenticated = true;
    GameModel::internetState = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        enter("Al \"Ace\"");
        answer(c.reply);
        EXPECT_EQ(result(), c.message);
        EXPECT_EQ(prefs().nickname, c.kept ? "Al \"Ace\"" : "Old");
        EXPECT_EQ(ctl().nameEntryState, c.kept ? 0 : 1);
        EXPECT_EQ(label(), c.kept ? "Change" : "Accept");
    }
    EXPECT_FALSE(field().interactable);
    // Kept, saved and uploaded with the quote intact.
    const auto upload = backend().lastCall("updateEntitySingleton");
    // The last upload is the one read, since earlier ones may still carry the old name.
    ASSERT_TRUE(upload);
    EXPECT_EQ(nlohmann::json::parse(backend().calls()[*upload].body)["nickname"], "Al \"Ace\"");
    const auto saved = GameModel::getPrefsFile();
    EXPECT_GT(saved.size(), 1u);

    // Accepting the stored name again closes the editor without a request or a message.
    backend().clear();
    // "Name Changed" is still on show from the last row and would hide whether a new message
    // appeared.
    find(kContent + "/NameResult")->getComponent<engine::Text>()->text = "";
    enter("Al \"Ace\"");
    EXPECT_TRUE(nameRequests().empty());
    EXPECT_EQ(result(), "");
    EXPECT_EQ(ctl().nameEntryState, 0);
}

TEST_F(ProfilePaneTest, ReturnAcceptsOnceAndAnAvatarPickSubmitsThePendingName) {
    open();
    tapChange();
    ASSERT_TRUE(field().isFocused());
    // The field opens with the shown name in it, so it is emptied first to leave just the injected
    // letters.
    field().setText("");
    engine::Input::injectText("Kit");
    driver_->advanceFrames(1);
    EXPECT_EQ(field().text(), "Kit");
    engine::Input::injectKey(engine::Key::Return, true);
    driver_->advanceFrames(1);
    engine::Input::injectKey(engine::Key::Return, false);
    driver_->advanceFrames(1);
    ASSERT_EQ(nameRequests().size(), 1u) << "Return is both the field's Done and the pane's key: one request";
    EXPECT_EQ(nameRequests()[0]["newName"], "Kit");

    // The refusal keeps the editor open, so "Kat" is typed but not accepted when the avatar is
    // picked. The pick has to submit it.
    answer(R"({"data":{"response":{"error":1}}})");
    field().setText("Kat");
    ctl().setAvatar(4007);
    ASSERT_EQ(nameRequests().size(), 2u);
    EXPECT_EQ(nameRequests()[1]["newName"], "Kat");
    EXPECT_EQ(prefs().avatar, 4007);
    // The avatar in use again: nothing more is sent or stored.
    answer(R"({"data":{"response":{"error":0}}})");
    ctl().setAvatar(4007);
    EXPECT_EQ(nameRequests().size(), 2u);
}

TEST_F(ProfilePaneTest, AForcedEntryOpensTheEditorATenthOfASecondAfterThePaneOpens) {
    load();
    press("settings");
    GameModel::forceNameEntry = true;
    ui_->hitButtonDebounced("avatar");
    // The delay is checked from both sides: at 0.05 s the editor is still closed, at 0.15 s it is
    // open. The flag is already cleared at the first check, so it is used up before the editor
    // opens.
    driver_->advanceSeconds(0.05);
    EXPECT_FALSE(GameModel::forceNameEntry);
    EXPECT_EQ(ctl().nameEntryState, 0);
    driver_->advanceSeconds(0.1);
    EXPECT_EQ(ctl().nameEntryState, 1);
    EXPECT_EQ(label(), "Accept");
    EXPECT_TRUE(field().isFocused());
}

TEST_F(ProfilePaneTest, AnAnswerAfterThePaneClosedIsNotHandled) {
    open();
    enter("Late");
    press("back");
    // The reply is a success, so only the closed pane can be the reason the name stays empty.
    answer(R"({"data":{"response":{"error":0}}})");
    EXPECT_EQ(prefs().nickname, "");
}

}  // namespace
