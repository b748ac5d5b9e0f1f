#include "sources/xml_reader.h"

#include <algorithm>
#include <cstdint>

#include "system/utf8.h"

namespace norvalume::sources {
namespace {

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '-' || u == '.' || u == ':' || u >= 0x80;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes the reference that starts at text[at] (an '&') onto out; false for a numeric one not
// accepted. An '&' that starts no reference is the character itself, as the client writes its
// texts unescaped ("R&D lab") and its own reader takes them.
bool DecodeReference(std::string_view text, std::size_t& at, std::string& out) {
  // Looked for close by only: a reply of '&' without ';' must not cost a scan each.
  const std::size_t near = text.substr(at, 12).find(';');
  const std::string_view name =
      near == std::string_view::npos ? std::string_view() : text.substr(at + 1, near - 1);
  const auto named = [&](char c) {
    at += near + 1;
    out += c;
    return true;
  };
  if (name == "lt") return named('<');
  if (name == "gt") return named('>');
  if (name == "amp") return named('&');
  if (name == "quot") return named('"');
  if (name == "apos") return named('\'');
  if (text.substr(at + 1, 1) != "#") {
    out += '&';
    ++at;
    return true;
  }
  // A numeric one is read as before: whole, valid and near, or refused.
  if (near == std::string_view::npos || name.size() < 2) return false;
  at += near + 1;
  const bool hex = name[1] == 'x';
  std::uint32_t code = 0;
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  for (const char c : digits) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return false;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    if (code > 0x10FFFF) return false;
  }
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  system::AppendUtf8(out, static_cast<char32_t>(code));
  return true;
}

}  // namespace

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, std::string& error) {
  XmlDocument doc;
  // The elements open now, innermost last, each with its copied text (or nullptr while its text
  // is one piece of the reply).
  struct Open {
    std::uint32_t index;
    std::string* copy;
  };
  std::vector<Open> open;
  bool rootClosed = false;
  std::size_t at = 0;
  const auto fail = [&](const char* why) {
    error = why;
    return std::nullopt;
  };
  const std::size_t mostElements = text.size() / kBytesPerElement + 64;
  {
    // Start tags, counted before anything is kept: too many are refused with no memory taken,
    // and the rest are kept in room of their number.
    std::size_t starts = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1))
      if (i + 1 < text.size() && IsNameChar(text[i + 1])) ++starts;
    if (starts > mostElements) return fail("more elements than a reply holds");
    doc.elements_.reserve(starts);
  }
  // The open element's text as a copy of its own, from here on.
  const auto copyOf = [&](Open& o) -> std::string& {
    if (o.copy == nullptr) o.copy = &doc.copies_.emplace_back(doc.elements_[o.index].text);
    return *o.copy;
  };
  // Adds text[begin, end) to the open element's text.
  const auto addText = [&](std::size_t begin, std::size_t end) {
    if (begin == end) return;
    Open& o = open.back();
    std::string_view& t = doc.elements_[o.index].text;
    const std::string_view piece = text.substr(begin, end - begin);
    if (o.copy == nullptr && t.empty()) {
      t = piece;
    } else if (o.copy == nullptr && t.data() + t.size() == piece.data()) {
      t = std::string_view(t.data(), t.size() + piece.size());
    } else {
      copyOf(o).append(piece);
      t = *o.copy;
    }
  };
  while (at < text.size()) {
    const char c = text[at];
    if (c != '<') {
      if (c == '&') {
        if (open.empty()) return fail("a reference outside any element");
        std::string& copy = copyOf(open.back());
        if (!DecodeReference(text, at, copy))
          return fail("a numeric character reference that is not accepted");
        doc.elements_[open.back().index].text = copy;
        continue;
      }
      std::size_t end = at;
      while (end < text.size() && text[end] != '<' && text[end] != '&') ++end;
      if (open.empty()) {
        for (std::size_t i = at; i < end; ++i)
          if (!IsSpace(text[i])) return fail("text outside the root element");
      } else {
        addText(at, end);
      }
      at = end;
      continue;
    }
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<?")) {  // the XML declaration, or a processing instruction
      const std::size_t end = text.find("?>", at + 2);
      if (end == std::string_view::npos) return fail("an unended processing instruction");
      at = end + 2;
      continue;
    }
    if (rest.starts_with("<!--")) {
      const std::size_t end = text.find("-->", at + 4);
      if (end == std::string_view::npos) return fail("an unended comment");
      at = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = text.find("]]>", at + 9);
      if (end == std::string_view::npos || open.empty()) return fail("a misplaced CDATA section");
      addText(at + 9, end);
      at = end + 3;
      continue;
    }
    if (rest.starts_with("<!")) return fail("declarations are not accepted");
    const bool closing = rest.size() > 1 && rest[1] == '/';
    std::size_t p = at + (closing ? 2 : 1);
    const std::size_t nameStart = p;
    while (p < text.size() && IsNameChar(text[p])) ++p;
    const std::string_view name = text.substr(nameStart, p - nameStart);
    if (name.empty()) return fail("a tag without a name");
    // Attributes are skipped: quoted values may hold '>'.
    bool empty = false;
    for (;;) {
      if (p >= text.size()) return fail("an unended tag");
      const char t = text[p];
      if (t == '>') break;
      if (t == '"' || t == '\'') {
        const std::size_t end = text.find(t, p + 1);
        if (end == std::string_view::npos) return fail("an unended attribute value");
        p = end + 1;
        continue;
      }
      if (t == '/' && p + 1 < text.size() && text[p + 1] == '>' && !closing) {
        empty = true;
        ++p;
        break;
      }
      if (t == '<') return fail("an unended tag");
      ++p;
    }
    at = p + 1;
    if (closing) {
      if (open.empty() || doc.elements_[open.back().index].name != name)
        return fail("a closing tag that does not match");
      open.pop_back();
      if (open.empty()) rootClosed = true;
      continue;
    }
    if (rootClosed || (open.empty() && !doc.elements_.empty()))
      return fail("a second root element");
    if (open.size() >= kMaxDepth) return fail("elements nested too deep");
    if (doc.elements_.size() >= mostElements) return fail("more elements than a reply holds");
    const auto index = static_cast<std::uint32_t>(doc.elements_.size());
    doc.elements_.push_back({name, {}, 0, 0, 0});
    if (!open.empty()) {
      XmlElement& parent = doc.elements_[open.back().index];
      if (parent.lastChild == 0)
        parent.firstChild = index;
      else
        doc.elements_[parent.lastChild].nextSibling = index;
      parent.lastChild = index;
    }
    if (!empty)
      open.push_back({index, nullptr});
    else if (open.empty())
      rootClosed = true;
  }
  if (doc.elements_.empty()) return fail("no element");
  if (!open.empty()) return fail("the reply ends inside an element");
  return doc;
}

const XmlElement* XmlDocument::Child(const XmlElement& parent, std::string_view name) const {
  for (std::uint32_t i = parent.firstChild; i != 0; i = elements_[i].nextSibling)
    if (elements_[i].name == name) return &elements_[i];
  return nullptr;
}

std::vector<const XmlElement*> XmlDocument::Children(const XmlElement& parent,
                                                     std::string_view name) const {
  std::vector<const XmlElement*> found;
  for (std::uint32_t i = parent.firstChild; i != 0; i = elements_[i].nextSibling)
    if (elements_[i].name == name) found.push_back(&elements_[i]);
  return found;
}

}  // namespace norvalume::sources
