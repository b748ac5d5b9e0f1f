#pragma once
// A reader for the small XML dialect of a BOINC client's replies, which come from the network and
// are untrusted: it reads elements, their text and the five predefined and numeric character
// references, and refuses the rest (declarations, entities of its own, unbalanced tags, nesting
// deeper than kMaxDepth). It never recurses and reads each byte a bounded number of times.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalume::sources {

inline constexpr std::size_t kMaxDepth = 32;

struct XmlElement {
  std::string name;
  std::string text;                   // the character data directly inside, references decoded
  std::vector<std::size_t> children;  // indexes into XmlDocument::elements
};

class XmlDocument {
 public:
  // The document in text, or nullopt with the reason in error.
  static std::optional<XmlDocument> Parse(std::string_view text, std::string& error);

  // The root element.
  const XmlElement& Root() const { return elements_.front(); }
  // The first child of parent called name, or nullptr.
  const XmlElement* Child(const XmlElement& parent, std::string_view name) const;
  // Every child of parent called name, in order.
  std::vector<const XmlElement*> Children(const XmlElement& parent, std::string_view name) const;

 private:
  std::vector<XmlElement> elements_;
};

}  // namespace norvalume::sources
