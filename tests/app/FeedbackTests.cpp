// The feedback form as a user meets it: "Give Feedback" opens it on a real
// window, the texts are typed and "Send" clicked on the display, and a small
// HTTP server of the test's own on 127.0.0.1 is the maker's web service: it
// checks the exact request and answers with success, an error, silence or
// not at all.

#include "HttpFixture.h"
#include "MainWindowFixture.h"
#include "NoticeRecorder.h"
#include "app/UserFeedbackComponent.h"
#include "app/WebService.h"
#include "app/ZarvinCommandTarget.h"
#include "core/DialogService.h"
#include "core/SettingsInterface.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using Ids = ZarvinCommandTarget::CommandIds;
using zarvin::test::HttpFixture;
using Response = HttpFixture::Response;
namespace Input = zarvin::test::DesktopInput;

using zarvin::test::NoticeRecorder;

// Drives the feedback form from the command that opens it to the request that the local server
// records. openForm() invokes the command and returns the form, typeInto() fills the editors
// through the display, and a click on Send starts the upload. Results are read from three places:
// the server's requests, the recorded notices, and the services, which keep name, address and
// unsent draft between openings. Each opening makes a new form, so tests must fetch the pointer
// again after a dialog has closed.
class FeedbackTest : public zarvin::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: the services and the main window used below belong to it.
        MainWindowFixture::SetUp();
        answerer = std::make_unique<DialogService::ScopedAnswerer> (user);
        useAddress (server.getAddress());
        ASSERT_TRUE (Input::showWindow (*window, {20, 20, 1240, 685}));
    }

    void TearDown() override
    {
        // The answerer goes before the base takes down the services and the window.
        answerer.reset();
        MainWindowFixture::TearDown();
    }

    void useAddress (const juce::String& address)
    {
        // Takes effect for the next send, even with the form already open; the failure test relies
        // on this to switch servers between clicks.
        services->getSettings().setValue (SettingsIds::WebServiceAddress, address);
    }

    // Goes through the desktop's windows instead of asking for the modal one, so it finds the form
    // whether or not it is modal.
    static juce::DialogWindow* feedbackDialog()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                if (dialog->getName() == "User Feedback" && dialog->isShowing())
                    return dialog;

        return nullptr;
    }

    /** "Give Feedback" from the main window; the form once it shows. */
    UserFeedbackComponent* openForm()
    {
        EXPECT_TRUE (isActive (Ids::giveFeedback));
        juce::ApplicationCommandTarget::InvocationInfo info (Ids::giveFeedback);
        EXPECT_TRUE (component->invoke (info, false));
        juce::DialogWindow* dialog = nullptr;

        // The predicate stores what it finds, so dialog is set when the wait succeeds.
        if (!zarvin::test::pumpUntil ([&] { return (dialog = feedbackDialog()) != nullptr; }))
            return nullptr;

        Input::showWindow (*dialog, {100, 100, dialog->getWidth(), dialog->getHeight()});
        return dynamic_cast<UserFeedbackComponent*> (dialog->getContentComponent());
    }

    // Asks the command target for fresh info, as a menu would, and reads the disabled flag from
    // it.
    bool isActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        component->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    /** Clicks into the editor, selects what it holds and types the text in its place. */
    static void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        Input::click (editor);
        // Without the focus the keys would go elsewhere. This wait and the next are not checked
        // themselves; the comparison at the end reports a miss.
        zarvin::test::pumpUntil ([&] { return editor.hasKeyboardFocus (true); }, 5000);
        Input::pressKeys ({"ctrl+a", "BackSpace"});
        zarvin::test::pumpUntil ([&] { return editor.isEmpty(); }, 5000);

        const auto lines = juce::StringArray::fromLines (text);

        for (int i = 0; i < lines.size(); ++i)
        {
            // Return is pressed between lines, not after the last: "a\nb" gives a, Return, b.
            if (i > 0)
                Input::pressKeys ({"Return"});

            if (lines[i].isNotEmpty())
                Input::typeText (lines[i]);
        }

        EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return editor.getText() == text; })) << text;
    }

    static void closeForm()
    {
        if (auto* dialog = feedbackDialog())
        {
            // Watches the deletion, since the dialog must be gone, not just hidden, before the
            // draft is looked at. With no form open the method does nothing.
            juce::Component::SafePointer<juce::DialogWindow> shown (dialog);
            Input::focus (*dialog);
            Input::pressKeys ({"Escape"});
            EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return shown == nullptr; }));
        }
    }

    // Server and recorder are declared before the answerer, which refers to the recorder and so
    // must be destroyed first.
    HttpFixture server;
    NoticeRecorder user;
    std::unique_ptr<DialogService::ScopedAnswerer> answerer;
};
} // namespace

TEST (FeedbackForm, ValuesArePercentEncodedSoNoTextAddsOrChangesAField)
{
    // These characters pass unchanged; others become % and two capital hex digits for each UTF-8
    // byte. A space is %20, not +, and the two bytes of é give %C3%A9.
    EXPECT_EQ (WebService::encodeFormValue ("Az09,$_-.*!'()"), "Az09,$_-.*!'()");
    EXPECT_EQ (WebService::encodeFormValue ("a b\nc&d=e+f%~/"), "a%20b%0Ac%26d%3De%2Bf%25%7E%2F");
    EXPECT_EQ (WebService::encodeFormValue (juce::String::fromUTF8 ("\xc3\xa9")), "%C3%A9");
    // The & and = inside the value are encoded, so the receiver still sees two fields and the
    // forged timestamp stays part of the report.
    EXPECT_EQ (WebService::formBody ({{"report", "x&timestamp=1"}, {"timestamp", "2026-12-17-00-15"}}),
               "report=x%26timestamp%3D1&timestamp=2026-12-17-00-15");
}

TEST_F (FeedbackTest, AConfirmedMessageIsTheExactFormAndClosesTheDialog)
{
    // The confirming words sit inside markup, so the reply has to be searched for them, not
    // compared whole.
    server.respondWith (Response::ok ("<p>Message sent successfully</p>"));
    auto* form = openForm();
    ASSERT_NE (form, nullptr);
    EXPECT_TRUE (form->getFeedbackEditor().isEmpty());

    typeInto (form->getNameEditor(), "Ann & Bob=1+1");
    typeInto (form->getEmailEditor(), "ann+zarvin@example.org");
    typeInto (form->getFeedbackEditor(), "Great tool!\nMore gloves, please.");
    Input::saveToGallery (*form, "user-feedback", juce::File (ZARVIN_GALLERY_DIR));

    // Tells when the form is deleted. The request arrives before the reply is handled, which is
    // why the closing gets a wait of its own.
    juce::Component::SafePointer<UserFeedbackComponent> shown (form);
    Input::click (form->getSendButton());
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return server.getRequests().size() == 1; }));
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return shown == nullptr; })) << "the dialog closes";

    const auto request = server.getRequests().front();
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, WebService::feedbackPath);
    EXPECT_EQ (request.header ("Content-Type"), "application/x-www-form-urlencoded");
    // The line break travels as %0A alone, and the + in the address as %2B, since a bare + would
    // be read as a space in form data.
    EXPECT_EQ (request.body, "feedback_text=Great%20tool!%0AMore%20gloves,%20please."
                             "&username=Ann%20%26%20Bob%3D1%2B1&email=ann%2Bzarvin%40example.org");
    EXPECT_TRUE (user.notices.isEmpty());

    // The settings keep name and address; the next form starts with an empty text.
    auto& settings = services->getSettings().getPropertiesFile();
    EXPECT_EQ (settings.getValue ("UserFeedbackName"), "Ann & Bob=1+1");
    EXPECT_EQ (settings.getValue ("UserFeedbackEmail"), "ann+zarvin@example.org");
    EXPECT_TRUE (services->getFeedbackDraft().isEmpty());

    form = openForm();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getNameEditor().getText(), "Ann & Bob=1+1");
    EXPECT_EQ (form->getEmailEditor().getText(), "ann+zarvin@example.org");
    EXPECT_TRUE (form->getFeedbackEditor().isEmpty());
}

TEST_F (FeedbackTest, AFailedSendSaysWhyAndKeepsTheTextForTheNextOpening)
{
    // A port that was free a moment ago refuses the connection.
    juce::String refusedAddress;
    {
        // Its address outlives it: when the block ends the port is closed again, and connecting to
        // it is refused.
        HttpFixture gone;
        refusedAddress = gone.getAddress();
    }

    // The connection is held without a reply, so the client has to give up by itself.
    auto silent = Response::closed();
    silent.kind = Response::Kind::silent;
    silent.holdMs = 60000;

    const juce::String connectionError = "Connection Error|Could not reach server, are you connected to the internet?";
    const juce::String messageError = "Message Error|The message was not sent, please try again.";

    // Three cases carry the confirming words and still must fail: a reply with invalid UTF-8, an
    // error status and a refused connection. A reply that arrives but does not confirm gives the
    // message error; none at all gives the connection error.
    const struct
    {
        const char* name;
        Response response;
        bool refused;
        juce::String notice;
    } cases[] = {
        {"other reply", Response::ok ("Thanks, but no."), false, messageError},
        {"a reply that is not UTF-8", Response::ok ("Message sent successfully \xc0\x80\xd5"), false, messageError},
        {"error status", Response::withStatus (500, "Internal Server Error", "Message sent successfully"), false,
         messageError},
        {"silence", silent, false, connectionError},
        {"refused", Response::ok ("Message sent successfully"), true, connectionError},
    };

    auto* form = openForm();
    ASSERT_NE (form, nullptr);
    typeInto (form->getFeedbackEditor(), "It crashed twice.");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.respondWith (c.response);
        useAddress (c.refused ? refusedAddress : server.getAddress());
        // Cleared before the click, so the wait below cannot be met by the previous case's notice.
        user.notices.clear();

        Input::click (form->getSendButton());
        ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return !user.notices.isEmpty(); }, 60000));
        EXPECT_EQ (user.notices, juce::StringArray (c.notice));
        EXPECT_EQ (user.icons[0], (int) DialogService::Icon::NoIcon);
        ASSERT_NE (feedbackDialog(), nullptr) << "the form stays open";
        EXPECT_EQ (form->getFeedbackEditor().getText(), "It crashed twice.");
        // The next case clicks the same button, so it must be usable again after each failure.
        EXPECT_TRUE (form->getSendButton().isEnabled());
    }

    // Closed unsent, the text waits for the next opening.
    closeForm();
    // Closing the form is what hands the text to the services; the next form is filled from there.
    EXPECT_EQ (services->getFeedbackDraft(), "It crashed twice.");
    form = openForm();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getFeedbackEditor().getText(), "It crashed twice.");
}

TEST_F (FeedbackTest, ANameOfSpacesIsSentAsAnonymousButKeptAsTyped)
{
    server.respondWith (Response::ok ("Message sent successfully"));
    auto* form = openForm();
    ASSERT_NE (form, nullptr);
    typeInto (form->getNameEditor(), "   ");
    typeInto (form->getFeedbackEditor(), "Hi");

    Input::click (form->getSendButton());
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return server.getRequests().size() == 1; }));
    ASSERT_TRUE (zarvin::test::pumpUntil ([] { return feedbackDialog() == nullptr; }));
    // The spaces count as no name for the request, while the settings below keep all three. An
    // empty address is still sent as a field.
    EXPECT_EQ (server.getRequests().front().body, "feedback_text=Hi&username=Anonymous%20User&email=");
    EXPECT_EQ (services->getSettings().getPropertiesFile().getValue ("UserFeedbackName"), "   ");
}
