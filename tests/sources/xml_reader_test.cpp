#include "sources/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalume::sources {
namespace {

TEST(XmlReader, ReadsElementsTextAndReferences) {
  std::string error;
  const auto doc = XmlDocument::Parse(
      "<?xml version=\"1.0\"?>\n<a x=\"1>2\"><!-- note --><b>one &amp; &lt;two&gt; "
      "&#233;&#x263A;</b>"
      "<b/><c><![CDATA[<raw>]]></c></a>",
      error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->Root().name, "a");
  ASSERT_EQ(doc->Children(doc->Root(), "b").size(), 2u);
  EXPECT_EQ(doc->Child(doc->Root(), "b")->text, "one & <two> \xC3\xA9\xE2\x98\xBA");
  EXPECT_EQ(doc->Child(doc->Root(), "c")->text, "<raw>");
  EXPECT_EQ(doc->Child(doc->Root(), "d"), nullptr);
}

// The client writes its texts unescaped: an '&' that starts no reference is itself, while the
// references it does start are read as before.
TEST(XmlReader, BareAmpersandsAreThemselves) {
  const struct {
    std::string xml, text;
  } cases[] = {
      {"<p>R&D lab</p>", "R&D lab"},
      {"<n>R&D run_0</n>", "R&D run_0"},
      {"<n>a & b &amp; c</n>", "a & b & c"},
      {"<n>&unknown; & amp;</n>", "&unknown; & amp;"},
      {"<n>x&</n>", "x&"},
      {"<n>&#x41;&</n>", "A&"},
      {"<n>" + std::string(100000, '&') + "</n>", std::string(100000, '&')},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto doc = XmlDocument::Parse(c.xml, error);
    ASSERT_TRUE(doc) << c.xml.substr(0, 40) << ": " << error;
    EXPECT_EQ(doc->Root().text, c.text);
  }
}

// Untrusted replies: each is refused with a reason, never a crash, a loop or an expansion.
TEST(XmlReader, RefusesWhatNoClientSends) {
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<n>";
  const std::string cases[] = {
      "",
      "just text",
      "<a>",
      "<a></b>",
      "<a></a><b></b>",
      "<a>&#0;</a>",
      "<a>&#xD800;</a>",
      "<a>&#99999999999;</a>",
      "<!DOCTYPE a [<!ENTITY e \"eeeeeeeeee\">]><a>&e;</a>",
      "<a><!-- unended </a>",
      "<a x=\"unended></a>",
      "<>",
      nested,
  };
  for (const std::string& text : cases) {
    std::string error;
    EXPECT_FALSE(XmlDocument::Parse(text, error)) << text.substr(0, 40);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  std::string justDeepEnough;
  for (std::size_t i = 0; i < kMaxDepth; ++i) justDeepEnough += "<n>";
  for (std::size_t i = 0; i < kMaxDepth; ++i) justDeepEnough += "</n>";
  EXPECT_TRUE(XmlDocument::Parse(justDeepEnough, error)) << error;
}

// A reply is read into a few times its own size at most: one of empty elements alone is more
// elements than any client writes in it, while the densest real reply is read whole.
TEST(XmlReader, ElementsAreBoundedByTheReplysSize) {
  std::string empties = "<r>";
  for (int i = 0; i < 100000; ++i) empties += "<a/>";
  empties += "</r>";
  std::string error;
  EXPECT_FALSE(XmlDocument::Parse(empties, error));
  EXPECT_EQ(error, "more elements than a reply holds");
  std::string dense = "<boinc_gui_rpc_reply>\n<results>\n";
  for (int i = 0; i < 5000; ++i)
    dense += "<result>\n<name>t" + std::to_string(i) +
             "</name>\n<state>2</state>\n<ready_to_report/>\n<got_server_ack/>\n</result>\n";
  dense += "</results>\n</boinc_gui_rpc_reply>\n";
  const auto doc = XmlDocument::Parse(dense, error);
  ASSERT_TRUE(doc) << error;
  const XmlElement* results = doc->Child(doc->Root(), "results");
  ASSERT_NE(results, nullptr);
  const auto all = doc->Children(*results, "result");
  ASSERT_EQ(all.size(), 5000u);
  EXPECT_EQ(doc->Child(*all.back(), "name")->text, "t4999");
  // Text in pieces, around elements and references, is read as one.
  const auto pieces = XmlDocument::Parse("<a>one <b/>two &amp; <c/>three</a>", error);
  ASSERT_TRUE(pieces) << error;
  EXPECT_EQ(pieces->Root().text, "one two & three");
}

}  // namespace
}  // namespace norvalume::sources
