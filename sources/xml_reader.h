#pragma once
// A reader for the small XML dialect of a BOINC client's replies, which come from the network and
// are untrusted: it reads elements, their text and the five predefined and numeric character
// references, and refuses the rest (declarations, entities of its own, unbalanced tags, nesting
// deeper than kMaxDepth, more elements than a reply of its size holds). It never recurses, reads
// each byte a bounded number of times, and takes at most about four times the reply's size: an
// element costs 48 bytes and there is at most one per kBytesPerElement of the reply, and the texts
// it has to copy (those with references, or in pieces) are never longer than the reply.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalume::sources {

inline constexpr std::size_t kMaxDepth = 32;
// A client writes no element in fewer bytes than this (its shortest take a line of 17 or more).
inline constexpr std::size_t kBytesPerElement = 16;

struct XmlElement {
  std::string_view name;
  std::string_view text;         // the character data directly inside, references decoded
  std::uint32_t firstChild = 0;  // indexes into the document's elements; 0 for none (the root
  std::uint32_t lastChild = 0;   // is nobody's child)
  std::uint32_t nextSibling = 0;
};

class XmlDocument {
 public:
  // The document in text, or nullopt with the reason in error. Its names and texts may point into
  // text, which must outlive it.
  static std::optional<XmlDocument> Parse(std::string_view text, std::string& error);

  XmlDocument(XmlDocument&&) = default;
  XmlDocument& operator=(XmlDocument&&) = default;
  XmlDocument(const XmlDocument&) = delete;  // its texts point into its own copies
  XmlDocument& operator=(const XmlDocument&) = delete;

  // The root element.
  const XmlElement& Root() const { return elements_.front(); }
  // The first child of parent called name, or nullptr.
  const XmlElement* Child(const XmlElement& parent, std::string_view name) const;
  // Every child of parent called name, in order.
  std::vector<const XmlElement*> Children(const XmlElement& parent, std::string_view name) const;

 private:
  XmlDocument() = default;
  std::vector<XmlElement> elements_;
  std::deque<std::string> copies_;  // texts that are not one piece of the reply as it stands
};

}  // namespace norvalume::sources
