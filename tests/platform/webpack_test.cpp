/*
 * Drives the web pack end to end through in-memory requests: a test opens a session, takes the
 * action address out of the returned page, posts to it and checks the answer and the form log's
 * counters. That address carries a track number which moves on with the page, so a test follows
 * the newest page unless an outdated one is its subject. A hand-moved clock decides when sessions
 * expire, and real threads serve where requests must overlap. Derived fixtures change a few
 * options before the application is built. The last tests check decoding, escaping and the
 * controls without any request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/webpack/application.h"
#include "platform/webpack/extension_application.h"
#include "platform/webpack/form_post.h"
#include "platform/webpack/page_text.h"
#include "tests/platform/webpack_fixture.h"

namespace natalfit::platform::webpack {
namespace {

using namespace std::chrono_literals;
using testing::ActionOf;
using testing::FakeClock;
using testing::FakeExchange;
using testing::FormLog;
using testing::Get;
using testing::Post;
using testing::TestController;
using testing::TestForm;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An application of test forms on a fake clock; the reaper runs only when a test asks for it.
class WebPackTest : public ::testing::Test {
 protected:
  // The adjust function runs last, so what it sets wins over the two reaper arguments, and it runs
  // before the application takes the options over.
  explicit WebPackTest(bool start_reaper = false, std::chrono::milliseconds interval = 1min,
                       const std::function<void(TApplicationOptions&)>& adjust = {}) {
    TApplicationOptions options;
    options.Clock = clock.Clock();
    options.StartReaper = start_reaper;
    options.ReaperInterval = interval;
    if (adjust) adjust(options);
    app = std::make_unique<TIWApplication>([this] { return std::make_unique<TestForm>(log); },
                                           TestController(), std::move(options));
  }
  ~WebPackTest() override { app->Stop(); }

  // Opens a session and returns the action path of its first page.
  std::string Open() {
    const FakeExchange x = Get(*app, "/");
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string. After a refused start the caller goes on with an empty address.
    EXPECT_EQ(x.StatusCode(), 200);
    return ActionOf(x.response);
  }

  // The order of these members matters. They are destroyed in reverse, so the log and the clock
  // are still there while the application, whose forms and options refer to them, goes away.
  FormLog log;
  FakeClock clock;
  std::unique_ptr<TIWApplication> app;
};

TEST_F(WebPackTest, FirstRequestOpensASessionWithItsFormPage) {
  const FakeExchange x = Get(*app, "/");
  EXPECT_EQ(x.result, extension::kStatusSuccess);
  EXPECT_EQ(x.status, "200 OK");
  EXPECT_TRUE(Contains(x.headers, "Content-Type: text/html; charset=utf-8\r\n"));
  EXPECT_TRUE(Contains(x.headers, "Cache-Control: no-store\r\n"));
  EXPECT_TRUE(Contains(x.headers, "Referrer-Policy: no-referrer\r\n"));
  EXPECT_TRUE(Contains(x.headers, "X-Frame-Options: DENY\r\n"));
  EXPECT_TRUE(Contains(x.headers, "Content-Security-Policy: frame-ancestors 'none'\r\n"));
  EXPECT_TRUE(Contains(x.headers, "X-Content-Type-Options: nosniff\r\n"));
  EXPECT_EQ(log.created, 1);
  EXPECT_EQ(app->SessionCount(), 1u);
  // The middle part is the track, 1 for a first page; the last part is the session's identifier,
  // which stays the same from page to page.
  EXPECT_TRUE(std::regex_match(ActionOf(x.response), std::regex("/EXEC/1/[0-9a-f]{32}")));
  // The host logs the track but never the identifier.
  EXPECT_STREQ(x.block.log_data, "/");

  const std::string& page = x.response;
  EXPECT_TRUE(Contains(page, "<title>MyIWApp</title>"));
  EXPECT_TRUE(Contains(page, "style=\"width:750px;height:732px\""));
  EXPECT_TRUE(Contains(page, "name=\"NameEdit\" value=\"2006\""));
  // The four numbers of SetBounds come out as left, top, width and height. NameEdit sets no font,
  // so 10pt and normal weight are the defaults.
  EXPECT_TRUE(Contains(page, "left:13px;top:163px;width:61px;height:23px;font-size:10pt;font-weight:normal;"));
  // Labels grow with their text: no width, no wrapping.
  EXPECT_TRUE(Contains(page, "left:18px;top:276px;height:24px;font-size:15pt;font-weight:bold;color:#FF0000;"
                             "white-space:nowrap;\">...</span>"));
  EXPECT_TRUE(Contains(page, "title=\"Calculate Chart\""));
  EXPECT_TRUE(Contains(page, "background-color:ButtonFace;"));
  // The second and third values of a Font are bold and italic; Link is the one control of the form
  // that sets both.
  EXPECT_TRUE(Contains(page, "font-style:italic;color:#0000A0;"));
  EXPECT_TRUE(Contains(page, "text-align:center;\">fill out this form and click &quot;Calculate&quot;</div>"));
  EXPECT_TRUE(Contains(page, "href=\"https://example.org/?a=1&amp;b=2\" target=\"_blank\" rel=\"noopener noreferrer\""));
  EXPECT_TRUE(Contains(page, "<option value=\"1\" selected>two</option>"));
  // With an item selected the no-selection entry is gone.
  EXPECT_FALSE(Contains(page, "-- No Selection --"));
  // The quotes of the script string are escaped for HTML, since a bare quote would end the
  // attribute early.
  EXPECT_TRUE(Contains(page, "onchange=\"nfSubmit(&quot;Choice&quot;);return false;\""));
}

TEST_F(WebPackTest, SessionsGetDistinctUnguessableIdentifiers) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewSessionId();
    // ASSERT stops at the first malformed identifier and prints it, instead of repeating the
    // failure up to 1000 times.
    ASSERT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    ids.insert(id);
  }
  // A repeated identifier would leave the set smaller. Thirty-two hex digits hold 128 bits, so
  // among 1000 even draws a repeat by chance is practically out of the question.
  EXPECT_EQ(ids.size(), 1000u);
  // Both addresses carry track 1, so the difference must lie in the identifier.
  EXPECT_NE(Open(), Open());
}

TEST_F(WebPackTest, PostAppliesValuesThenFiresTheNamedHandlerOnly) {
  const std::string action = Open();
  // The fields are applied before the event fires, so the click handler already reads the new
  // name, although the form started with "2006".
  const FakeExchange x = Post(*app, action, "NameEdit=Ann+%D0%90&Choice=2&_event=Go");
  EXPECT_EQ(x.StatusCode(), 200);
  EXPECT_EQ(log.clicks, 1);
  EXPECT_EQ(log.changes, 0);  // the combo box changed, but the post names the button
  // U+0410 is the 1251 byte 0xC0 inside the form and UTF-8 again on the page.
  EXPECT_TRUE(Contains(x.response, ">name=Ann \xD0\x90</span>"));
  EXPECT_TRUE(Contains(x.response, "<option value=\"2\" selected>three</option>"));
  // "/EXEC/" has six characters, so index 6 is the track: the 1 becomes a 2 and the identifier
  // after it is unchanged. The cut works as long as the track has one digit.
  EXPECT_EQ(ActionOf(x.response), action.substr(0, 6) + "2" + action.substr(7));
  EXPECT_EQ(std::string(x.block.log_data), "/EXEC/1");

  // This post needs the address from the last answer. With the old one its track would be out of
  // date and the change would not fire.
  const FakeExchange y = Post(*app, ActionOf(x.response), "Choice=0&_event=Choice");
  EXPECT_EQ(log.changes, 1);
  EXPECT_TRUE(Contains(y.response, ">chose one</span>"));
}

// A list changed from the keyboard and not yet submitted travels with the next post, whose own
// event fires after it; only a list's change is fired that way, and never twice.
TEST_F(WebPackTest, PendingListChangeFiresBeforeThePostsOwnEvent) {
  struct Case {
    const char* body;
    int changes;
    int clicks;
    const char* result;
  };
  // Every case opens a fresh session, where Choice stands at 1. In the first, Choice goes to 0,
  // its change writes "chose one" and the click then overwrites that with the name, so the page
  // shows the click's text. In the second, pending change and event name the same list, which
  // fires once. In the fourth, the pending change names a button and is passed over, so no click
  // is counted.
  for (const Case& c : {
           Case{"Choice=0&_change=Choice&_event=Go", 1, 1, ">name=2006</span>"},
           Case{"Choice=0&_change=Choice&_event=Choice", 1, 0, ">chose one</span>"},
           Case{"Choice=2&_change=Choice", 1, 0, ">chose three</span>"},
           Case{"_change=Go&_event=Choice", 1, 0, ">chose two</span>"},
           Case{"_change=Nothing&_event=Go", 0, 1, ">name=2006</span>"},
           Case{"_change=&_event=Go", 0, 1, ">name=2006</span>"},
       }) {
    // The log counts for the whole test, so a case is judged by the difference from these starting
    // values.
    const int changes = log.changes;
    const int clicks = log.clicks;
    const FakeExchange x = Post(*app, Open(), c.body);
    EXPECT_EQ(x.StatusCode(), 200) << c.body;
    EXPECT_EQ(log.changes - changes, c.changes) << c.body;
    EXPECT_EQ(log.clicks - clicks, c.clicks) << c.body;
    EXPECT_TRUE(Contains(x.response, c.result)) << c.body;
  }
  // The change's partial work stays when the event then fails.
  const FakeExchange failed = Post(*app, Open(), "Choice=0&_change=Choice&_event=Fail");
  EXPECT_TRUE(Contains(failed.response, ">partial</span>"));
  // The posted selection was applied before the handlers ran, so the exception does not take it
  // back either.
  EXPECT_TRUE(Contains(failed.response, "<option value=\"0\" selected>one</option>"));
}

// The page names the focused control in its focus field; a post sets it to the control it names,
// and to none when it names none of the form's controls or leaves the field out.
TEST_F(WebPackTest, PostedFocusComesBackWithThePage) {
  const std::string first = Open();
  // An empty body is a valid post: it applies nothing and fires nothing, but still brings a page
  // with a usable address.
  const FakeExchange opened = Post(*app, first, "");
  EXPECT_TRUE(Contains(opened.response, "<input type=\"hidden\" name=\"_event\" value=\"\">\n"
                                        "<input type=\"hidden\" name=\"_change\" value=\"\">\n"
                                        "<input type=\"hidden\" name=\"_focus\" value=\"\">\n"));
  std::string action = ActionOf(opened.response);
  // The cases run on one session in this order. The last one leaves the focus out right after a
  // post that had set it to NameEdit, so the empty result shows that the old focus is cleared and
  // not carried along. The percent-encoded case decodes to a quote and a tag, which name no
  // control, so the page gets an empty focus.
  for (const auto& [body, focus] : std::vector<std::pair<std::string, std::string>>{
           {"Choice=0&_event=Choice&_focus=Choice", "Choice"},
           {"_event=Go&_focus=Go", "Go"},
           {"_event=Go&_focus=Nothing", ""},
           {"_focus=Choice", "Choice"},
           {"_focus=_event", ""},
           {"_focus=%22%3E%3Cb%3E", ""},
           {"_focus=NameEdit", "NameEdit"},
           {"_event=Go", ""},
       }) {
    const FakeExchange x = Post(*app, action, body);
    // The text searched for includes the closing quote, so an empty expected focus cannot match a
    // page that names a control.
    EXPECT_TRUE(Contains(x.response, "name=\"_focus\" value=\"" + focus + "\">")) << body;
    action = ActionOf(x.response);
  }
}

TEST_F(WebPackTest, UnknownOrMalformedSessionGetsTheNotFoundPage) {
  Open();
  // The addresses fail in different ways: a well-formed identifier nobody holds, one of the wrong
  // form, a track that is no number, an address without identifier, and an empty track.
  for (const std::string& path : {"/EXEC/1/" + NewSessionId(), std::string("/EXEC/1/ABCDEF"), std::string("/EXEC/x/") + NewSessionId(),
                                 std::string("/EXEC/1"), std::string("/EXEC//") + NewSessionId()}) {
    const FakeExchange x = Get(*app, path);
    EXPECT_EQ(x.StatusCode(), 404) << path;
    EXPECT_TRUE(Contains(x.response, "<p>Session not found. Session may have expired.</p>")) << path;
    // The way on: the start address, which opens a fresh form.
    EXPECT_TRUE(Contains(x.response, "<a href=\"/\">Open a new form</a>")) << path;
  }
  // Still the one session opened at the top: a wrong session address does not quietly start
  // another.
  EXPECT_EQ(app->SessionCount(), 1u);
  // Paths outside the application open no session.
  const FakeExchange other = Get(*app, "/favicon.ico");
  EXPECT_EQ(other.StatusCode(), 404);
  EXPECT_EQ(app->SessionCount(), 1u);
}

// Blocks the test form's clicks until Release, and tells when one is held.
class HeldClicks {
 public:
  // Set under the mutex, because the click handler reads the flag while holding it.
  explicit HeldClicks(FormLog& log) : log_(log) {
    std::lock_guard<std::mutex> lock(log_.mutex);
    log_.hold_clicks = true;
  }
  // A test may have called Release already; doing it again sets the same flag and wakes nobody who
  // still waits.
  ~HeldClicks() { Release(); }
  void AwaitOne() {
    std::unique_lock<std::mutex> lock(log_.mutex);
    // The condition is tested before sleeping, so a click that arrived earlier is noticed too. The
    // flag is not reset, so this waits for the first held click and returns at once afterwards.
    log_.changed.wait(lock, [&] { return log_.inside_click; });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      // The hold works once per log: hold_clicks stays set, but so does release, and later clicks
      // of the same test run through.
      log_.release = true;
    }
    log_.changed.notify_all();
  }

 private:
  FormLog& log_;
};

// A double click: the second post of the page waits for the first and is then served as any post
// of that page is once the first has been applied: the current page, with the warning that its
// own values were not applied. It is never told that the session expired.
TEST_F(WebPackTest, SecondRequestOfABusySessionWaitsItsTurn) {
  const std::string action = Open();
  FakeExchange first;
  FakeExchange second;
  {
    HeldClicks held(log);
    std::thread one([&] { first = Post(*app, action, "NameEdit=first&_event=Go"); });
    // Once this returns, the first post is inside its handler and owns the session, which settles
    // the order of the two posts.
    held.AwaitOne();
    std::thread two([&] { second = Post(*app, action, "NameEdit=second&_event=Go"); });
    // Whether or not the second has reached the session yet, it must not be answered before
    // the first is done.
    std::this_thread::sleep_for(100ms);
    // The variable is assigned when Post returns, so status 0 means that the second request is
    // still waiting.
    EXPECT_EQ(second.StatusCode(), 0);
    held.Release();
    one.join();
    two.join();
  }
  EXPECT_EQ(first.StatusCode(), 200);
  EXPECT_TRUE(Contains(first.response, ">name=first</span>"));
  EXPECT_EQ(second.StatusCode(), 200);
  EXPECT_FALSE(Contains(second.response, kSessionNotFoundText));
  EXPECT_TRUE(Contains(second.response, ">name=first</span>"));
  EXPECT_TRUE(Contains(second.response, "alert(\"This page was out of date"));
  // One click and not two: both posts came from the same page, and the first had already used up
  // its track.
  EXPECT_EQ(log.clicks, 1);
  // The second answer's page is the current one.
  EXPECT_EQ(Post(*app, ActionOf(second.response), "NameEdit=third&_event=Go").StatusCode(), 200);
  EXPECT_EQ(log.clicks, 2);
}

// Many posts of one session at once, beside another session: each is served in turn.
TEST_F(WebPackTest, SimultaneousPostsOfOneSessionAreAllServed) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 25;
  const std::string shared = Open();
  std::atomic<int> pages{0};
  std::atomic<int> not_found{0};
  std::vector<std::thread> clicks;
  for (int t = 0; t < kThreads; ++t) {
    clicks.emplace_back([&, t] {
      // Half follow the newest page they get, half post the first page again and again.
      std::string action = shared;
      for (int i = 0; i < kPosts; ++i) {
        const FakeExchange x = Post(*app, action, "NameEdit=" + std::to_string(t) + "&_event=Go");
        // Whichever shared post is served first is up to date and sets the label. From then on an
        // answer to an outdated post shows a name as well, so both kinds count as pages.
        pages += x.StatusCode() == 200 && Contains(x.response, ">name=");
        not_found += Contains(x.response, kSessionNotFoundText);
        // Even threads follow the page they were given, though another thread may have outdated it
        // before they post. Odd threads stay on the first page, so most of their posts are not
        // applied.
        if (t % 2 == 0 && !ActionOf(x.response).empty()) action = ActionOf(x.response);
      }
    });
  }
  std::string other = Open();
  for (int i = 0; i < kPosts; ++i) {
    const FakeExchange x = Post(*app, other, "NameEdit=other&_event=Go");
    // No other thread posts to this session, so its page is current every time and its own name
    // must come back.
    EXPECT_TRUE(Contains(x.response, ">name=other</span>"));
    other = ActionOf(x.response);
  }
  for (auto& c : clicks) c.join();
  // 8 threads with 25 posts make 200 answers, and not one may be lost to a refusal.
  EXPECT_EQ(pages, kThreads * kPosts);
  EXPECT_EQ(not_found, 0);
  // At least 26: the 25 posts of the other session all click, and so does the first one served in
  // the shared session. How many more there are depends on the timing.
  EXPECT_GE(log.clicks, 1 + kPosts);
}

TEST_F(WebPackTest, OnlyUnknownSessionsGetTheNotFoundPageWhileOneIsBusy) {
  const std::string action = Open();
  HeldClicks held(log);
  std::thread busy([&] { Post(*app, action, "_event=Go"); });
  held.AwaitOne();
  // Everything up to the last slash is kept, so the address differs from the live one in its
  // identifier alone.
  const std::string unknown = action.substr(0, action.rfind('/') + 1) + NewSessionId();
  // Answered while the click is still held: an unknown session does not have to wait for someone
  // else's request.
  const FakeExchange x = Post(*app, unknown, "_event=Go");
  // EXPECT matters here, since an ASSERT would leave the test with a joinable thread, and
  // destroying that ends the whole program.
  EXPECT_EQ(x.StatusCode(), 404);
  EXPECT_TRUE(Contains(x.response, kSessionNotFoundText));
  held.Release();
  busy.join();
}

// A session whose request does not end within the wait: the next one is told to try again.
class ShortBusyWaitTest : public WebPackTest {
 protected:
  // The held click lasts until the test releases it, so a wait of any length would run out; 50 ms
  // merely keeps the test short.
  ShortBusyWaitTest() : WebPackTest(false, 1min, [](TApplicationOptions& o) { o.BusyWait = 50ms; }) {}
};

TEST_F(ShortBusyWaitTest, AWaitThatRunsOutGetsTheBusyAnswerNotTheNotFoundPage) {
  const std::string action = Open();
  HeldClicks held(log);
  std::thread busy([&] { Post(*app, action, "_event=Go"); });
  held.AwaitOne();
  // Measured on the real clock. Nobody moves the fake one during this test, so a wait bound to it
  // would not end.
  const auto began = std::chrono::steady_clock::now();
  const FakeExchange x = Post(*app, action, "_event=Go");
  EXPECT_GE(std::chrono::steady_clock::now() - began, 50ms);
  EXPECT_EQ(x.status, "503 Service Unavailable");
  EXPECT_TRUE(Contains(x.headers, "Retry-After: 5\r\n")) << x.headers;
  EXPECT_TRUE(Contains(x.response, kSessionBusyText));
  EXPECT_FALSE(Contains(x.response, kSessionNotFoundText));
  held.Release();
  busy.join();
  // The click is the held one; the post that was told to come back left no trace in the form.
  EXPECT_EQ(log.clicks, 1);
  // The held click has used up this page's track, so this shows that the session can be reached
  // again, not that a further click ran.
  EXPECT_EQ(Post(*app, action, "_event=Go").StatusCode(), 200);
}

// Stop while a request waits for its session: the waiter is served before the session ends, or
// finds it ended; either way it gets an answer and touches no destroyed form.
TEST_F(WebPackTest, StopWhileARequestWaitsForItsSession) {
  const std::string action = Open();
  HeldClicks held(log);
  std::thread busy([&] { Post(*app, action, "_event=Go"); });
  held.AwaitOne();
  FakeExchange waiter;
  std::thread waiting([&] { waiter = Post(*app, action, "NameEdit=late&_event=Go"); });
  std::thread stopping([&] { app->Stop(); });
  // Gives the waiter and the stop time to reach the session. Which of them gets it first is left
  // open, and so both answers are accepted below.
  std::this_thread::sleep_for(20ms);
  held.Release();
  busy.join();
  waiting.join();
  stopping.join();
  EXPECT_TRUE(waiter.StatusCode() == 200 || waiter.StatusCode() == 404) << waiter.status;
  // One session was open, so exactly one form ends, in either order of events.
  EXPECT_EQ(log.destroyed, 1);
}

TEST_F(WebPackTest, PostFromAnOlderPageIsNotAppliedAndTheCurrentPageComesBack) {
  const std::string first = Open();
  // A post without an event still produces a new page, which leaves the first address one track
  // behind.
  const std::string second = ActionOf(Post(*app, first, "NameEdit=kept").response);
  const FakeExchange stale = Post(*app, first, "NameEdit=lost&_event=Go");
  EXPECT_EQ(stale.StatusCode(), 200);
  EXPECT_EQ(log.clicks, 0);
  // The value of the earlier post is still there, so "lost" was not written into the edit, let
  // alone the click fired.
  EXPECT_TRUE(Contains(stale.response, "value=\"kept\""));
  EXPECT_TRUE(Contains(stale.response, "alert(\"This page was out of date"));
  // The page sent again is the current one: posting from it works.
  const FakeExchange fresh = Post(*app, ActionOf(stale.response), "NameEdit=new&_event=Go");
  EXPECT_EQ(log.clicks, 1);
  EXPECT_TRUE(Contains(fresh.response, ">name=new</span>"));
  // The answer to an outdated post has a track of its own. The page received before it is
  // therefore no longer the newest one either.
  EXPECT_NE(second, ActionOf(stale.response));
}

TEST_F(WebPackTest, PostedIndexOutsideTheItemsIsIgnored) {
  struct Case {
    const char* posted;
    int expected;
  };
  // The form has three items and starts at index 1, so an expected 1 means that the post changed
  // nothing. -1 is accepted and clears the selection, also when its sign comes percent-encoded. 3
  // lies just past the last item, -2 below the no-selection value, and 99999999999 does not fit in
  // 32 bits. A plus sign, trailing letters and an empty text do not count as an index.
  const Case cases[] = {{"-1", -1}, {"0", 0}, {"2", 2}, {"3", 1}, {"-2", 1}, {"abc", 1},
                        {"1x", 1},  {"", 1},  {"+0", 1}, {"99999999999", 1}, {"%2D1", -1}};
  for (const Case& c : cases) {
    // A new session for each case brings the selection back to 1, so no case depends on the one
    // before.
    std::string action = Open();
    FakeExchange x = Post(*app, action, std::string("Choice=") + c.posted);
    ASSERT_EQ(x.StatusCode(), 200);
    const std::string selected = c.expected < 0 ? "<option value=\"-1\" selected>-- No Selection --</option>"
                                                : "<option value=\"" + std::to_string(c.expected) + "\" selected>";
    EXPECT_TRUE(Contains(x.response, selected)) << c.posted;
  }
}

TEST_F(WebPackTest, HostileTextsAreEscaped) {
  const std::string action = Open();
  // The name decodes to a quote, a bracket and a script element. It comes back in two places with
  // different needs, the edit's value attribute and the label's text, and both are checked.
  const FakeExchange x =
      Post(*app, action, "NameEdit=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E&_event=Go");
  EXPECT_FALSE(Contains(x.response, "<script>alert(1)"));
  EXPECT_TRUE(Contains(x.response, "value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""));
  EXPECT_TRUE(Contains(x.response, ">name=&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;</span>"));
}

TEST_F(WebPackTest, HandlerExceptionBecomesAnAlertAndItsPartialChangesStay) {
  const std::string action = Open();
  const FakeExchange x = Post(*app, action, "_event=Fail");
  EXPECT_EQ(x.StatusCode(), 200);
  EXPECT_TRUE(Contains(x.response, ">partial</span>"));
  // Inside a script element HTML escapes are not decoded, so the message is written with
  // JavaScript escapes instead. With the bracket and the slash escaped, the text cannot close the
  // element it stands in.
  EXPECT_TRUE(Contains(x.response,
                       "<script>alert(\"bad \\u003Cb\\u003E\\u0022input\\u0022\\u003C\\u002Fb\\u003E \\u0026 "
                       "\\u003C\\u002Fscript\\u003E\\u003Cscript\\u003Ealert\\u00281\\u0029\\u003C\\u002Fscript"
                       "\\u003E\");</script>"));
  EXPECT_FALSE(Contains(x.response, "</script><script>alert(1)"));
  // The session survives the failure.
  EXPECT_EQ(Post(*app, ActionOf(x.response), "_event=Go").StatusCode(), 200);
  EXPECT_EQ(log.clicks, 1);
}

TEST_F(WebPackTest, RequestsOutsideTheLimitsAreRefused) {
  const std::string action = Open();
  {
    FakeExchange x;
    x.method = "POST";
    x.path = action;
    x.content_type = "application/x-www-form-urlencoded";
    // The body is empty and merely claims one byte too many. The refusal rests on the claimed
    // size, before a single read.
    x.total_bytes_override = static_cast<std::uint32_t>(kMaxBodyBytes + 1);
    x.Serve(*app);
    EXPECT_EQ(x.StatusCode(), 413);
    EXPECT_EQ(x.read_client_calls, 0u);
  }
  std::string many;
  // The loop includes kMaxFields itself and so makes one field more than allowed. The ampersand at
  // the end adds none, as empty pieces are not counted.
  for (std::size_t i = 0; i <= kMaxFields; ++i) many += "f" + std::to_string(i) + "=1&";
  EXPECT_EQ(Post(*app, action, many).StatusCode(), 400);
  // "zz" are no hex digits, and one such escape spoils the whole body.
  EXPECT_EQ(Post(*app, action, "NameEdit=%zz").StatusCode(), 400);
  {
    FakeExchange x;
    x.method = "POST";
    x.path = action;
    x.content_type = "text/plain";
    x.body = "NameEdit=x";
    x.Serve(*app);
    EXPECT_EQ(x.StatusCode(), 415);
  }
  {
    FakeExchange x;
    x.method = "DELETE";
    x.path = action;
    x.Serve(*app);
    EXPECT_EQ(x.StatusCode(), 405);
    EXPECT_TRUE(Contains(x.headers, "Allow: GET, HEAD, POST\r\n"));
  }
  // None of these touched the page: the first page's track still holds.
  EXPECT_EQ(Post(*app, action, "_event=Go").StatusCode(), 200);
  EXPECT_EQ(log.clicks, 1);
}

TEST_F(WebPackTest, BodyBeyondTheBlockIsReadThroughReadClient) {
  const std::string action = Open();
  FakeExchange x;
  x.method = "POST";
  x.path = action;
  // The parameter after the media type must not lead to the refusal that text/plain gets.
  x.content_type = "application/x-www-form-urlencoded; charset=UTF-8";
  x.body = "NameEdit=" + std::string(20000, 'a') + "&_event=Go";
  // The block carries 100 of the 20019 bytes, and the other 19919 come through ReadClient. The
  // event stands at the very end of the body, so the click shows that the pieces were joined
  // completely and in order.
  x.available_limit = 100;
  x.Serve(*app);
  EXPECT_EQ(x.StatusCode(), 200);
  EXPECT_GT(x.read_client_calls, 0u);
  // The edit keeps at most its maximum length.
  EXPECT_TRUE(Contains(x.response, ">name=" + std::string(TIWEdit::kMaxLength, 'a') + "</span>"));
}

TEST_F(WebPackTest, ScriptNamePrefixesTheApplicationsPaths) {
  FakeExchange x;
  x.script_name = "/app";
  // The bare script name, without a slash after it, counts as the start address and opens a
  // session.
  x.path = "/app";
  x.Serve(*app);
  EXPECT_EQ(x.StatusCode(), 200);
  const std::string action = ActionOf(x.response);
  EXPECT_TRUE(std::regex_match(action, std::regex("/app/EXEC/1/[0-9a-f]{32}")));
  FakeExchange y;
  y.script_name = "/app";
  // This path does not begin with the script name, so it lies outside the application.
  y.path = "/other";
  y.Serve(*app);
  EXPECT_EQ(y.StatusCode(), 404);
  FakeExchange expired;
  expired.script_name = "/app";
  // A well-formed address with an unknown identifier; the link on its page must carry the prefix
  // too, or it would lead out of the application.
  expired.path = "/app/EXEC/1/" + NewSessionId();
  expired.Serve(*app);
  EXPECT_EQ(expired.StatusCode(), 404);
  EXPECT_TRUE(Contains(expired.response, "<a href=\"/app/\">Open a new form</a>"));
}

TEST_F(WebPackTest, FormCreationFailureShowsAGenericPageLogsTheCauseAndKeepsNoSession) {
  // The form's handler keeps a reference to this text, so it is declared before the application
  // that uses it.
  const std::string cause = "cannot open region index '/srv/natalfit/data/towns.ndx'";
  TIWApplication failing([&cause]() -> std::unique_ptr<TIWAppForm> {
    auto form = std::make_unique<TIWAppForm>();
    // The factory itself succeeds and the failure comes from OnCreate, when the form already
    // exists and has to be given up again.
    form->OnCreate = [&cause](TIWAppForm&) { throw std::runtime_error(cause); };
    return form;
  }, TestController(), {clock.Clock(), 1min, false});
  ::testing::internal::CaptureStderr();
  const FakeExchange x = Get(failing, "/");
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(x.StatusCode(), 500);
  EXPECT_TRUE(Contains(x.response, "The session could not be started."));
  EXPECT_FALSE(Contains(x.response, "/srv/natalfit")) << x.response;
  EXPECT_FALSE(Contains(x.response, "towns.ndx")) << x.response;
  // Compared as a whole, so the log must hold this one line and nothing else.
  EXPECT_EQ(logged, "natalfit: a session could not be started: " + cause + "\n");
  EXPECT_EQ(failing.SessionCount(), 0u);
}

TEST_F(WebPackTest, ReaperDestroysSessionsIdleForTheTimeOut) {
  const std::string a = Open();
  clock.Advance(5min);
  const std::string b = Open();
  // The clock now stands at 9:59, one second short of the first session's ten minutes, so the
  // sweep must leave both alone.
  clock.Advance(5min - 1s);
  EXPECT_EQ(app->ReapIdleSessions(), 0u);
  clock.Advance(1s);  // a: exactly 10 minutes idle; b: 5
  EXPECT_EQ(app->ReapIdleSessions(), 1u);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_TRUE(Contains(Get(*app, a).response, "Session not found. Session may have expired."));
  // A request restarts the idle time.
  clock.Advance(4min);
  // The clock stands at 14 minutes, so the second session is now due at 24. The sweep at 23 finds
  // nothing and the one at 24 takes it.
  EXPECT_EQ(Get(*app, b).StatusCode(), 200);
  clock.Advance(9min);
  EXPECT_EQ(app->ReapIdleSessions(), 0u);
  clock.Advance(1min);
  EXPECT_EQ(app->ReapIdleSessions(), 1u);
  EXPECT_EQ(log.destroyed, 2);
  EXPECT_EQ(app->SessionCount(), 0u);
}

TEST_F(WebPackTest, ReaperSkipsASessionBeingServed) {
  const std::string action = Open();
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.hold_clicks = true;
  }
  std::thread busy([&] { Post(*app, action, "_event=Go"); });
  {
    std::unique_lock<std::mutex> lock(log.mutex);
    log.changed.wait(lock, [&] { return log.inside_click; });
  }
  // Three times the time-out: nothing but the running request keeps the session alive here.
  clock.Advance(30min);
  EXPECT_EQ(app->ReapIdleSessions(), 0u);
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.release = true;
  }
  log.changed.notify_all();
  busy.join();
  // The request has just ended: the session is not idle.
  EXPECT_EQ(app->ReapIdleSessions(), 0u);
  // Idle time counts from the end of the request and not from its start, so ten full minutes have
  // to pass from here.
  clock.Advance(10min);
  EXPECT_EQ(app->ReapIdleSessions(), 1u);
}

TEST_F(WebPackTest, SessionsRunInParallelWhileTheReaperSweeps) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 50;
  std::atomic<int> served{0};
  std::atomic<bool> done{false};
  // Sweeps without a pause. The fake clock stands still in this test, so no session becomes due,
  // however the threads interleave.
  std::thread sweeper([&] {
    while (!done) app->ReapIdleSessions();
  });
  std::vector<std::thread> visitors;
  for (int t = 0; t < kThreads; ++t) {
    visitors.emplace_back([&, t] {
      std::string action = Open();
      for (int i = 0; i < kPosts; ++i) {
        // Thread and round make the name unique, for example "3-17", so an answer from another
        // session or an earlier round is not counted.
        const std::string name = std::to_string(t) + "-" + std::to_string(i);
        const FakeExchange x = Post(*app, action, "NameEdit=" + name + "&_event=Go");
        served += Contains(x.response, ">name=" + name + "</span>");
        action = ActionOf(x.response);
      }
    });
  }
  for (auto& v : visitors) v.join();
  // Set after the visitors are done, so the sweeping covers all their posts, and before the join,
  // since the sweeper loops until it sees the flag.
  done = true;
  sweeper.join();
  EXPECT_EQ(served, kThreads * kPosts);
  EXPECT_EQ(log.destroyed, 0);
}

TEST_F(WebPackTest, StopDestroysTheRemainingSessions) {
  Open();
  Open();
  app->Stop();
  EXPECT_EQ(log.destroyed, 2);
  EXPECT_EQ(app->SessionCount(), 0u);
  // Stopping again must not destroy a form twice. The fixture's destructor depends on this, as it
  // stops the application once more.
  app->Stop();
  EXPECT_EQ(log.destroyed, 2);
}

// A cap of three live sessions.
class CappedSessionsTest : public WebPackTest {
 protected:
  CappedSessionsTest() : WebPackTest(false, 1min, [](TApplicationOptions& o) { o.MaxSessions = 3; }) {}
};

TEST_F(CappedSessionsTest, PastTheCapANewVisitorIsAskedToComeBackAndLiveSessionsGoOn) {
  std::vector<std::string> actions;
  for (int i = 0; i < 3; ++i) actions.push_back(Open());
  // Asked twice, to show that a refusal does not use up or free a place itself.
  for (int i = 0; i < 2; ++i) {
    const FakeExchange refused = Get(*app, "/");
    EXPECT_EQ(refused.status, "503 Service Unavailable");
    EXPECT_TRUE(Contains(refused.headers, "Retry-After: 60\r\n")) << refused.headers;
    EXPECT_TRUE(Contains(refused.headers, "Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(Contains(refused.response, kServiceBusyText));
    EXPECT_EQ(ActionOf(refused.response), "");
  }
  // The refused visitors got no form at all; the cap is applied before one is created.
  EXPECT_EQ(log.created, 3);
  EXPECT_EQ(app->SessionCount(), 3u);
  for (const std::string& action : actions) {
    const FakeExchange x = Post(*app, action, "NameEdit=1991&_event=Go");
    EXPECT_EQ(x.StatusCode(), 200) << action;
    EXPECT_TRUE(Contains(x.response, "name=1991")) << action;
  }
  // A session that ends makes room for one.
  clock.Advance(10min);
  // This page is outdated after the posts above, but the request still restarts the idle time. The
  // session was due and not yet swept, so it lives on while the other two go.
  Post(*app, actions[0], "_event=Go");
  EXPECT_EQ(app->ReapIdleSessions(), 2u);
  // One session is left of three, so two more fit and the third visitor meets the cap again.
  EXPECT_EQ(Get(*app, "/").StatusCode(), 200);
  EXPECT_EQ(Get(*app, "/").StatusCode(), 200);
  EXPECT_EQ(Get(*app, "/").StatusCode(), 503);
}

TEST_F(CappedSessionsTest, ConcurrentStartsNeverPassTheCap) {
  std::atomic<int> opened{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> visitors;
  for (int t = 0; t < 8; ++t) {
    visitors.emplace_back([&] {
      for (int i = 0; i < 4; ++i) {
        const int status = Get(*app, "/").StatusCode();
        (status == 200 ? opened : refused) += 1;
      }
    });
  }
  for (auto& v : visitors) v.join();
  // 8 threads with 4 tries make 32: 3 open and 29 are turned away. No session ends in between, so
  // the figures are exact for any interleaving.
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(refused, 29);
  EXPECT_EQ(app->SessionCount(), 3u);
}

// Ten live sessions at most, two of them from one client.
class PerClientCapTest : public WebPackTest {
 protected:
  PerClientCapTest()
      : WebPackTest(false, 1min, [](TApplicationOptions& o) {
          o.MaxSessions = 10;
          o.MaxSessionsPerClient = 2;
        }) {}

  // Each call asks for the start address and so tries to open another session; the status tells
  // whether there was room.
  int OpenFrom(const std::string& address) { return Get(*app, "/", address).StatusCode(); }
};

TEST_F(PerClientCapTest, PastItsShareAnAddressIsAskedToComeBackWhileOthersAreServed) {
  std::vector<std::string> actions;
  for (int i = 0; i < 2; ++i) {
    const FakeExchange x = Get(*app, "/", "192.0.2.1");
    ASSERT_EQ(x.StatusCode(), 200);
    actions.push_back(ActionOf(x.response));
  }
  for (int i = 0; i < 2; ++i) {
    const FakeExchange refused = Get(*app, "/", "192.0.2.1");
    EXPECT_EQ(refused.status, "429 Too Many Requests");
    EXPECT_TRUE(Contains(refused.headers, "Retry-After: 60\r\n")) << refused.headers;
    EXPECT_TRUE(Contains(refused.headers, "Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(Contains(refused.response, kTooManySessionsText));
    EXPECT_EQ(ActionOf(refused.response), "");
    EXPECT_STREQ(refused.block.log_data, "/");
  }
  // Only the two admitted visitors caused a form to be built.
  EXPECT_EQ(log.created, 2);
  // Other addresses are served, up to their own share.
  EXPECT_EQ(OpenFrom("192.0.2.2"), 200);
  EXPECT_EQ(OpenFrom("192.0.2.2"), 200);
  EXPECT_EQ(OpenFrom("192.0.2.2"), 429);
  EXPECT_EQ(OpenFrom("198.51.100.7"), 200);
  // The refused address's live sessions go on, from any address.
  for (const std::string& action : actions) {
    // The share is charged to the address that opened the session. These posts come from elsewhere
    // and are served without being counted again.
    const FakeExchange x = Post(*app, action, "NameEdit=1991&_event=Go", "203.0.113.9");
    EXPECT_EQ(x.StatusCode(), 200);
    EXPECT_TRUE(Contains(x.response, "name=1991"));
  }
  // A session that ends gives its address room again.
  clock.Advance(10min);
  // Five sessions are live: two of the first address, two of the second and one of the third. This
  // post keeps one of the first address alive, so four are swept. That address then has room for
  // one more, and the second for two.
  Post(*app, actions[1], "_event=Go");
  EXPECT_EQ(app->ReapIdleSessions(), 4u);
  EXPECT_EQ(OpenFrom("192.0.2.1"), 200);
  EXPECT_EQ(OpenFrom("192.0.2.1"), 429);
  EXPECT_EQ(OpenFrom("192.0.2.2"), 200);
  EXPECT_EQ(OpenFrom("192.0.2.2"), 200);
}

TEST_F(PerClientCapTest, AnIPv6NetworkCountsAsOneClient) {
  // These two agree in their first four groups, which is the network, and fill its share of two.
  // The third address lies in the same network and is refused; a 6 in the fourth group makes
  // another client.
  EXPECT_EQ(OpenFrom("2001:db8:0:5::1"), 200);
  EXPECT_EQ(OpenFrom("2001:db8:0:5:a:b:c:d"), 200);
  EXPECT_EQ(OpenFrom("2001:db8:0:5::2"), 429);
  EXPECT_EQ(OpenFrom("2001:db8:0:6::1"), 200);
  // An IPv4 address reached through an IPv6 socket is that IPv4 client.
  EXPECT_EQ(OpenFrom("192.0.2.1"), 200);
  EXPECT_EQ(OpenFrom("::ffff:192.0.2.1"), 200);
  EXPECT_EQ(OpenFrom("192.0.2.1"), 429);
}

TEST_F(PerClientCapTest, WithoutAnAddressOnlyTheCapOnAllSessionsHolds) {
  // With an empty address the lookup of REMOTE_ADDR fails, so nobody can be charged for the
  // session. The ten then fill the overall cap.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(OpenFrom(""), 200) << i;
  EXPECT_EQ(OpenFrom(""), 503);
  // This address holds no session, so what it meets is the overall cap, and it gets 503 and not
  // 429.
  EXPECT_EQ(OpenFrom("192.0.2.1"), 503);
}

TEST_F(PerClientCapTest, TheCapOnAllSessionsStillHoldsForClientsWithinTheirShare) {
  for (int i = 0; i < 5; ++i) {
    // Five addresses with two sessions each fill the cap of ten, and none of them goes past its
    // share.
    const std::string address = "192.0.2." + std::to_string(i + 1);
    EXPECT_EQ(OpenFrom(address), 200);
    EXPECT_EQ(OpenFrom(address), 200);
  }
  EXPECT_EQ(OpenFrom("192.0.2.100"), 503);
  // A client past its own share hears about that first.
  EXPECT_EQ(OpenFrom("192.0.2.1"), 429);
}

TEST_F(PerClientCapTest, ASessionThatCouldNotStartLeavesItsAddressNoLess) {
  std::atomic<int> attempts{0};
  TApplicationOptions options;
  options.Clock = clock.Clock();
  options.StartReaper = false;
  // With a share of one, a single place kept by a failed start would already turn the third try
  // into a 429.
  options.MaxSessionsPerClient = 1;
  TIWApplication flaky([&]() -> std::unique_ptr<TIWAppForm> {
    auto form = std::make_unique<TestForm>(log);
    // The first two forms get an OnCreate that throws, in place of the one TestForm sets; from the
    // third on the form is left as it is.
    if (attempts++ < 2) form->OnCreate = [](TIWAppForm&) { throw std::runtime_error("atlas missing"); };
    return form;
  }, TestController(), std::move(options));
  ::testing::internal::CaptureStderr();
  // Failed starts are reported on stderr, and the capture keeps these expected lines out of the
  // test's output.
  EXPECT_EQ(Get(flaky, "/", "192.0.2.1").StatusCode(), 500);
  EXPECT_EQ(Get(flaky, "/", "192.0.2.1").StatusCode(), 500);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Get(flaky, "/", "192.0.2.1").StatusCode(), 200);
  EXPECT_EQ(Get(flaky, "/", "192.0.2.1").StatusCode(), 429);
  flaky.Stop();
}

TEST_F(PerClientCapTest, ConcurrentStartsNeverPassAnAddressesShare) {
  std::atomic<int> opened{0};
  std::atomic<int> refused{0};
  std::atomic<int> others{0};
  std::vector<std::thread> visitors;
  for (int t = 0; t < 8; ++t) {
    visitors.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        // An answer other than 200 or 429 adds 0 below, so it shows up as a total that is too
        // small.
        const int status = OpenFrom("192.0.2.1");
        (status == 200 ? opened : refused) += status == 200 || status == 429;
      }
      // Every other thread is also a visitor of its own, served beside the flood.
      if (t % 2 == 0) others += OpenFrom("198.51.100." + std::to_string(t)) == 200;
    });
  }
  for (auto& v : visitors) v.join();
  // Of 32 tries from the shared address 2 open and 30 are refused. Threads 0, 2, 4 and 6 each open
  // one from an address of their own, which makes 6 live sessions.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(refused, 30);
  EXPECT_EQ(others, 4);
  EXPECT_EQ(app->SessionCount(), 6u);
}

TEST(SessionClient, AddressesStandForTheirClient) {
  struct Case {
    const char* address;
    const char* client;
  };
  // An IPv6 address is cut to its first 64 bits and written in lower case, so
  // "2001:DB8:1:2:0:0:0:7" and "2001:db8:1:2::1" give the same key. An IPv4 address in its IPv6
  // form gives the plain IPv4 key. A text that is no address is its own key, and an empty one
  // stays empty.
  const Case cases[] = {
      {"192.0.2.1", "192.0.2.1"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:DB8:1:2:0:0:0:7", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"::ffff:192.0.2.1", "192.0.2.1"},
      {"fe80::1%eth0", "fe80::1%eth0"},  // not a plain address: itself
      {"unknown", "unknown"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionClientKey(c.address), c.client) << c.address;
}

// A session time-out in seconds replaces the controller's minutes.
class ShortTimeoutTest : public WebPackTest {
 protected:
  ShortTimeoutTest() : WebPackTest(false, 1min, [](TApplicationOptions& o) { o.SessionTimeout = 5s; }) {}
};

TEST_F(ShortTimeoutTest, SessionsEndAfterTheGivenSeconds) {
  Open();
  clock.Advance(4s);
  EXPECT_EQ(app->ReapIdleSessions(), 0u);
  // Idle for exactly the time-out is enough: the limit itself counts as expired.
  clock.Advance(1s);
  EXPECT_EQ(app->ReapIdleSessions(), 1u);
}

// A request that does not end does not hold up the stop for ever.
class StopWaitTest : public WebPackTest {
 protected:
  StopWaitTest() : WebPackTest(false, 1min, [](TApplicationOptions& o) { o.StopWait = 100ms; }) {}
};

TEST_F(StopWaitTest, StopLeavesASessionWhoseRequestIsStillRunning) {
  const std::string busy = Open();
  Open();
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.hold_clicks = true;
  }
  std::thread stuck([&] { Post(*app, busy, "_event=Go"); });
  {
    std::unique_lock<std::mutex> lock(log.mutex);
    log.changed.wait(lock, [&] { return log.inside_click; });
  }
  // Waits no longer than the 100 ms set above. Without that bound this thread would not reach the
  // release below, and the click would not end.
  app->Stop();
  // This is the idle session. The other one keeps its form, because the held click still writes to
  // the label once it is released.
  EXPECT_EQ(log.destroyed, 1);
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.release = true;
  }
  log.changed.notify_all();
  // The thread uses the application and the log, so it has to end before the fixture takes them
  // down.
  stuck.join();
}

// The reaper's own thread, with a short interval: it destroys an expired session by itself and
// stops when asked although its next wake-up is far away.
class ReaperThreadTest : public WebPackTest {
 protected:
  ReaperThreadTest() : WebPackTest(true, 1ms) {}
};

TEST_F(ReaperThreadTest, WakesAndDestroysExpiredSessions) {
  Open();
  clock.Advance(10min);
  std::unique_lock<std::mutex> lock(log.mutex);
  // The 60 s are an upper bound in real time, reached only on failure. Waiting gives up the mutex,
  // which the form's destroy handler needs to report.
  EXPECT_TRUE(log.changed.wait_for(lock, 60s, [&] { return log.destroyed == 1; }));
}

class SlowReaperTest : public WebPackTest {
 protected:
  SlowReaperTest() : WebPackTest(true, 24h) {}
};

TEST_F(SlowReaperTest, StopsWithoutWaitingForItsInterval) {
  Open();
  // If the stop merely let the reaper's sleep run out, this call would take 24 hours.
  app->Stop();
  EXPECT_EQ(log.destroyed, 1);
}

TEST(WebPackGlobal, ExportsServeTheStartedApplication) {
  extension::VersionInfo info{};
  FormLog log;
  // The started application is shared by the whole process and its factory refers to the local
  // log, so it must be stopped before this test ends.
  StartApplication([&log] { return std::make_unique<TestForm>(log); }, TestController());
  // A second start is refused while one application is running; the requests below still reach the
  // first.
  EXPECT_THROW(StartApplication([&log] { return std::make_unique<TestForm>(log); }, TestController()),
               std::logic_error);
  ASSERT_TRUE(FillExtensionVersion(&info));
  EXPECT_EQ(info.version, extension::kInterfaceVersion);
  EXPECT_STREQ(info.description, "My Intraweb Application");
  FakeExchange x;
  // The exchange's defaults are a GET of "/", so this opens the one session whose end is counted
  // after the stop.
  EXPECT_EQ(x.ServeGlobal(), extension::kStatusSuccess);
  EXPECT_EQ(x.StatusCode(), 200);
  EXPECT_TRUE(TerminateExtensionRequest(extension::kTerminateMustUnload));
  StopApplication();
  EXPECT_EQ(log.destroyed, 1);
  FakeExchange after;
  // With the application stopped, the exported function still gives a proper answer.
  after.ServeGlobal();
  EXPECT_EQ(after.StatusCode(), 503);
}

TEST(FormPost, DecodesFieldsAndRejectsMalformedBodies) {
  // Five fields: the empty piece between the two ampersands is skipped, "c" has no equals sign and
  // gets an empty value, and "%41" decodes to the name "A", which is not the same as "a".
  const auto f = ParseUrlEncoded("a=1&b=x+y%2Bz&&c&a=2&%41=%e2%82%ac");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Count(), 5u);
  EXPECT_EQ(f->Find("a"), "1");  // the first of a repeated name
  EXPECT_EQ(f->Find("b"), "x y+z");
  EXPECT_EQ(f->Find("c"), "");
  EXPECT_EQ(f->Find("A"), "\xE2\x82\xAC");
  // A name that does not occur gives no value at all, unlike "c" above, whose value is empty.
  EXPECT_FALSE(f->Find("d"));
  // A bad escape fails the whole body, in a name as well as in a value, whether it is cut off
  // after the percent sign, after one digit, or holds a letter that is no hex digit.
  for (const char* bad : {"a=%", "a=%4", "a=%4g", "%zz=1"}) EXPECT_FALSE(ParseUrlEncoded(bad)) << bad;
  EXPECT_TRUE(ParseUrlEncoded("a=1&b=2", 2));
  // One field too many rejects the body; it is not cut down to the first two.
  EXPECT_FALSE(ParseUrlEncoded("a=1&b=2&c=3", 2));
}

TEST(PageText, ConvertsCodePage1251AndEscapes) {
  // 0xC0 А, 0xFF я, 0xA8 Ё, 0xB9 №, 0x88 €, 0x98 unassigned, 0x01 a control byte.
  EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF\xA8\xB9\x88"), "\xD0\x90\xD1\x8F\xD0\x81\xE2\x84\x96\xE2\x82\xAC");
  // The unassigned byte and the control byte both become U+FFFD, in UTF-8 EF BF BD, while the tab
  // passes unchanged.
  EXPECT_EQ(Cp1251ToUtf8("a\x98\x01\t"), "a\xEF\xBF\xBD\xEF\xBF\xBD\t");
  EXPECT_EQ(Utf8ToCp1251("\xD0\x90\xD1\x8F\xD0\x81\xE2\x84\x96\xE2\x82\xAC"), "\xC0\xFF\xA8\xB9\x88");
  // Characters without a 1251 byte, and malformed sequences, become '?'.
  EXPECT_EQ(Utf8ToCp1251("\xE4\xB8\xAD|\xC3|\xC0\x80|\xED\xA0\x80|\xF0\x9F\x98\x80"), "?|?|??|???|?");
  EXPECT_EQ(EscapeHtml("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D
  // and whose lower ten bits 0x200 give DE00. U+2028 is escaped because older JavaScript takes it
  // for a line end, while the Cyrillic letter stays as it is.
  EXPECT_EQ(JsStringLiteral("It's 5 < 6\n\\ \xD0\x90 \xE2\x80\xA8 \xF0\x9F\x98\x80"),
            "\"It\\u0027s 5 \\u003C 6\\u000A\\u005C \xD0\x90 \\u2028 \\uD83D\\uDE00\"");
  // The byte is converted and the brackets are escaped in one call, which is how texts get from
  // the form to the page.
  EXPECT_EQ(PageText("<\xC0>"), "&lt;\xD0\x90&gt;");
}

// The appending forms add to what the text already holds, and each byte of 1251 comes out as the
// character-by-character conversion and escape would give it, alone and between runs of plain text.
TEST(PageText, AppendingMatchesTheOneCharacterConversion) {
  // A slow but plain model to compare with. Escaping UTF-8 byte by byte is sound because the
  // escaped characters are ASCII, and no byte of a longer sequence has an ASCII value.
  const auto reference = [](std::string_view cp1251) {
    std::string utf8;
    // The explicit length of 1 makes the zero byte an ordinary case, where a C string would end.
    for (const char c : cp1251) utf8 += Cp1251ToUtf8(std::string_view(&c, 1));
    std::string html;
    for (const char c : utf8) html += EscapeHtml(std::string_view(&c, 1));
    return html;
  };
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // The byte stands alone, then once between plain runs and twice at the end, so the changes
    // between plain and converted text are covered, and a repeated byte too.
    for (const std::string& text : {std::string(1, c), "ab" + std::string(1, c) + "cd" + std::string(2, c)}) {
      std::string out = "x";
      AppendPageText(out, text);
      EXPECT_EQ(out, "x" + reference(text)) << "byte " << b;
      EXPECT_EQ(PageText(text), reference(text)) << "byte " << b;
    }
  }
  // The bracket that is already in the text stays bare; the function escapes what it adds and
  // nothing before it.
  std::string out = "<";
  AppendEscapedHtml(out, "a&b\"c'd<e>f");
  EXPECT_EQ(out, "<a&amp;b&quot;c&#39;d&lt;e&gt;f");
  out = "=";
  AppendJsStringLiteral(out, "It's");
  EXPECT_EQ(out, "=\"It\\u0027s\"");
}

// A control's name goes into its handler as a JavaScript literal, escaped for the attribute, also
// when it is no identifier (a control made outside a form).
TEST(Controls, TheSubmitHandlerQuotesTheName) {
  // The name is escaped twice: the quote and the bracket first become JavaScript escapes, which
  // leaves the quotes around the literal for the HTML step to change.
  for (const auto& [name, literal] : std::vector<std::pair<std::string, std::string>>{
           {"IWComboBox_2", "&quot;IWComboBox_2&quot;"}, {"odd-name\"<", "&quot;odd-name\\u0022\\u003C&quot;"}}) {
    TIWComboBox box(name);
    // The handler does nothing, but without one the list would be rendered with no onchange
    // attribute.
    box.OnChange = [](TIWControl&) {};
    std::string page;
    box.Render(page);
    EXPECT_NE(page.find(" onchange=\"nfSubmit(" + literal + ");return false;\">"), std::string::npos) << page;
  }
}

TEST(Controls, ColoursAreBgrValues) {
  // 10485760 is 0xA00000. The top byte is blue and comes last in CSS, so A0 ends up at the right.
  EXPECT_EQ(CssColor(10485760), "#0000A0");
  EXPECT_EQ(CssColor(kColorRed), "#FF0000");
  EXPECT_EQ(CssColor(kColorBlue), "#0000FF");
  // The low byte 0x56 is red, 0x34 green and 0x12 blue, so CSS wants the three in reverse.
  EXPECT_EQ(CssColor(0x00123456), "#563412");
  // A system colour has no fixed value and is passed on as a CSS keyword; the default colour gives
  // an empty text.
  EXPECT_EQ(CssColor(kColorButtonFace), "ButtonFace");
  EXPECT_EQ(CssColor(kColorDefault), "");
}

TEST(Controls, ComboBoxSelectionRules) {
  TIWComboBox box("Box");
  box.AddItem("b");
  box.AddItem("a");
  // Adding items selects none of them, so the text is empty until an index is set.
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "");
  std::string html;
  box.Render(html);
  EXPECT_TRUE(Contains(html, "<option value=\"-1\" selected>-- No Selection --</option>"));
  EXPECT_FALSE(Contains(html, "onchange"));
  // The list has two items, so 5 is ignored and leaves the selection as it was.
  box.SetItemIndex(5);
  EXPECT_EQ(box.ItemIndex(), -1);
  box.SetItemIndex(0);
  EXPECT_EQ(box.Text(), "b");
  box.Editable = false;
  // A list that is not editable keeps its selection whatever a post says, even for an index that
  // exists.
  box.ApplyPosted("1");
  EXPECT_EQ(box.ItemIndex(), 0);
  // With a selection no longer required, the no-selection entry stays on offer beside the selected
  // item.
  box.RequireSelection = false;
  html.clear();
  box.Render(html);
  EXPECT_TRUE(Contains(html, " disabled"));
  EXPECT_TRUE(Contains(html, "<option value=\"-1\">-- No Selection --</option>"));
  box.ClearItems();
  EXPECT_EQ(box.ItemIndex(), -1);
  TIWComboBox sorted("Sorted");
  sorted.Sorted = true;
  for (const char* s : {"c", "a", "b"}) sorted.AddItem(s);
  // The items are put in order as they are added; no separate sorting step is called.
  EXPECT_EQ(sorted.Items(), (std::vector<std::string>{"a", "b", "c"}));
}

// The options a list renders follow its items and its selection through every change after a
// render, and are those of a list given the same items afresh.
TEST(Controls, ComboBoxPageFollowsItsItemsAfterARender) {
  const auto page = [](const TIWComboBox& box) {
    std::string html;
    box.Render(html);
    return html;
  };
  // Builds the reference, a new list that has not been rendered before. If a render kept something
  // that a later change failed to update, the two pages would differ. The items go in before the
  // index, since an index without its item would be ignored.
  const auto fresh = [&](const std::vector<std::string>& items, int index, bool sorted) {
    TIWComboBox box("Box");
    box.Sorted = sorted;
    for (const auto& item : items) box.AddItem(item);
    box.SetItemIndex(index);
    return page(box);
  };
  TIWComboBox box("Box");
  EXPECT_TRUE(Contains(page(box), "-- No Selection --</option>\n</select>"));
  box.AddItem("b&");
  box.AddItem("\xC0");
  const std::string two = page(box);
  EXPECT_TRUE(Contains(two, "<option value=\"0\">b&amp;</option>\n<option value=\"1\">\xD0\x90</option>\n</select>"));
  box.SetItemIndex(1);
  EXPECT_TRUE(Contains(page(box), "<option value=\"1\" selected>"));
  EXPECT_EQ(page(box), fresh({"b&", "\xC0"}, 1, false));
  box.SetItemIndex(0);
  EXPECT_EQ(page(box), fresh({"b&", "\xC0"}, 0, false));
  // Adding at the end leaves the selection where it was, at 0.
  box.AddItem("c");
  EXPECT_EQ(page(box), fresh({"b&", "\xC0", "c"}, 0, false));
  // Clearing drops the selection along with the items, so the reference has index -1.
  box.ClearItems();
  EXPECT_EQ(page(box), fresh({}, -1, false));
  box.AddItem("d");
  box.SetItemIndex(0);
  EXPECT_EQ(page(box), fresh({"d"}, 0, false));
  EXPECT_TRUE(Contains(page(box), "<option value=\"0\" selected>d</option>\n</select>"));

  TIWComboBox sorted("Box");
  sorted.Sorted = true;
  sorted.AddItem("m");
  sorted.SetItemIndex(0);
  (void)page(sorted);
  sorted.AddItem("a");
  // "a" is sorted in before "m" while the index stays 0, so the selected item is now "a" and no
  // longer "m".
  EXPECT_EQ(page(sorted), fresh({"a", "m"}, 0, true));
  EXPECT_TRUE(Contains(page(sorted), "<option value=\"0\" selected>a</option>\n<option value=\"1\">m</option>"));
}

TEST(Controls, FormRefusesBadOrRepeatedNames) {
  TIWAppForm form;
  form.Add<TIWEdit>("Edit1");
  // The page and the post tell controls apart by name, so a name can be taken once in a form.
  EXPECT_THROW(form.Add<TIWEdit>("Edit1"), std::invalid_argument);
  // Refused are an empty name, the name of one of the page's hidden fields, a leading digit, a
  // space and a quote.
  for (const char* bad : {"", "_event", "1a", "a b", "a\"b"}) {
    EXPECT_THROW(form.Add<TIWLabel>(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace natalfit::platform::webpack
