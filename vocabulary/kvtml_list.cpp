/*
 * Turns a KVTML document into word pairs, or answers with an error when KAVOR_KVTML is not
 * defined. ReadKvtmlList creates an expat parser and a KvtmlDocument, and Parse feeds the bytes
 * through; the callbacks track the path of open elements and gather identifiers, entries and
 * lessons by it. Only after the whole document has been read are the languages and the lesson
 * chosen, and each chosen entry's two texts then go through ReadSide into a pair. Errors from all
 * these stages are added to the same reading.
 */
#include "vocabulary/kvtml_list.h"

#ifdef KAVOR_KVTML
#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/language_names.h"
#endif

#include "vocabulary/list_reading.h"

namespace vocabulary {

#ifndef KAVOR_KVTML

bool ReadsKvtml() {
  return false;
}

WordListReading ReadKvtmlList(std::string_view, const WordListRequest&) {
  WordListReading reading;
  AddError(reading, {WordListError::kvtmlUnread, 0, 0});
  return reading;
}

#else

namespace {

struct Place {
  int line, column;
};

struct Identifier {
  std::string id, name, locale;
};

struct Translation {
  std::string id, text;
  Place place;
};

struct Entry {
  std::string id;
  Place place;
  std::vector<Translation> translations;
};

// A lesson is known by its index in the vector. The parent's index is smaller than the lesson's
// own, because a container is added when it opens, before those inside it.
struct Lesson {
  int parent;  // -1 for a lesson of the file itself
  std::string name;
  std::vector<std::string> entries;
};

// What the parser's calls gather, by where they are in the document.
class KvtmlDocument {
 public:
  explicit KvtmlDocument(XML_Parser parser) : parser_(parser) {}

  std::vector<Identifier> identifiers;
  std::vector<Entry> entries;
  std::vector<Lesson> lessons;
  std::optional<WordListError> refusal;

  // expat takes plain function pointers, so the callbacks are static and get the object back
  // through the user data that Parse sets.
  static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<KvtmlDocument*>(self)->start(name, attributes);
  }
  static void XMLCALL End(void* self, const XML_Char*) { static_cast<KvtmlDocument*>(self)->end(); }
  static void XMLCALL Text(void* self, const XML_Char* text, int length) {
    auto* document = static_cast<KvtmlDocument*>(self);
    // expat may deliver one element's text in several calls, none of them zero-terminated, so the
    // pieces are appended by length.
    if (document->keepText_) document->text_.append(text, static_cast<std::size_t>(length));
  }
  static void XMLCALL EntityDeclared(void* self, const XML_Char*, int, const XML_Char*, int,
                                     const XML_Char*, const XML_Char*, const XML_Char*,
                                     const XML_Char*) {
    static_cast<KvtmlDocument*>(self)->refuse({WordListError::entity, 0, 0});
  }

  // Keeps only the first refusal, with the parser's present position as its place. Stopping with
  // XML_FALSE is final and makes XML_Parse report an error, which is where Parse picks the refusal
  // up.
  void refuse(WordListError error) {
    if (refusal) return;
    const Place place = here();
    error.line = place.line;
    error.column = place.column;
    refusal = std::move(error);
    XML_StopParser(parser_, XML_FALSE);
  }

 private:
  Place here() const {
    // expat counts lines from 1 but columns from 0.
    return {static_cast<int>(XML_GetCurrentLineNumber(parser_)),
            static_cast<int>(XML_GetCurrentColumnNumber(parser_)) + 1};
  }

  static std::string Attribute(const XML_Char** attributes, const char* wanted) {
    for (; attributes[0] != nullptr; attributes += 2) {
      if (std::strcmp(attributes[0], wanted) == 0) return attributes[1];
    }
    return "";
  }

  // Compares the whole path from the root, so the "name" of a lesson is not taken for that of an
  // identifier. The sizes come first, or std::equal could run past the end of path_.
  bool Within(std::initializer_list<std::string_view> path) const {
    return path_.size() == path.size() && std::equal(path.begin(), path.end(), path_.begin());
  }

  // XML's white space as one space, none at either end.
  static std::string Collapsed(const std::string& text) {
    std::string collapsed;
    bool space = false;
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        space = !collapsed.empty();
        continue;
      }
      if (space) collapsed += ' ';
      space = false;
      collapsed += c;
    }
    return collapsed;
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    if (refusal) return;
    // path_ holds the elements already open: with 32 of them, the next start is refused before it
    // is added.
    if (static_cast<int>(path_.size()) >= MostKvtmlDepth) {
      WordListError error{WordListError::tooDeep, 0, 0};
      error.limit = MostKvtmlDepth;
      return refuse(error);
    }
    const std::string_view element = name;
    if (path_.empty() &&
        (element != "kvtml" || !Attribute(attributes, "version").starts_with("2"))) {
      return refuse({WordListError::notKvtml, 0, 0});
    }
    path_.emplace_back(element);
    keepText_ = false;
    text_.clear();
    if (Within({"kvtml", "identifiers", "identifier"})) {
      identifiers.push_back({Attribute(attributes, "id"), "", ""});
    } else if (Within({"kvtml", "identifiers", "identifier", "name"}) ||
               Within({"kvtml", "identifiers", "identifier", "locale"}) ||
               Within({"kvtml", "entries", "entry", "translation", "text"})) {
      keepText_ = true;
      textPlace_ = here();
    } else if (Within({"kvtml", "entries", "entry"})) {
      entries.push_back({Attribute(attributes, "id"), here(), {}});
    } else if (Within({"kvtml", "entries", "entry", "translation"})) {
      entries.back().translations.push_back({Attribute(attributes, "id"), "", here()});
    } else if (path_.size() >= 3 && path_[1] == "lessons" && element == "container") {
      // The parent is read before the new lesson goes on the stack. A container straight under
      // "lessons" finds the stack empty and gets -1.
      lessons.push_back({lessonOpen_.empty() ? -1 : lessonOpen_.back(), "", {}});
      lessonOpen_.push_back(static_cast<int>(lessons.size()) - 1);
    } else if (!lessonOpen_.empty() && path_[path_.size() - 2] == "container") {
      if (element == "name") {
        keepText_ = true;
      } else if (element == "entry") {
        lessons[static_cast<std::size_t>(lessonOpen_.back())].entries.push_back(
            Attribute(attributes, "id"));
      }
    }
  }

  void end() {
    // expat may still report the end of an empty element after a stop in its start. A refused
    // start adds nothing to path_, so going on could pop from an empty vector.
    if (refusal) return;
    if (keepText_) {
      text_ = Collapsed(text_);
      const std::string_view element = path_.back();
      if (Within({"kvtml", "entries", "entry", "translation", "text"})) {
        entries.back().translations.back().text = std::move(text_);
        entries.back().translations.back().place = textPlace_;
      } else if (Within({"kvtml", "identifiers", "identifier", "name"})) {
        identifiers.back().name = std::move(text_);
      } else if (Within({"kvtml", "identifiers", "identifier", "locale"})) {
        identifiers.back().locale = std::move(text_);
      } else if (element == "name" && !lessonOpen_.empty()) {
        lessons[static_cast<std::size_t>(lessonOpen_.back())].name = std::move(text_);
      }
      keepText_ = false;
      text_.clear();
    }
    // The same test as in start, made while path_ still holds this element, so that each lesson
    // pushed is popped once.
    if (path_.size() >= 3 && path_[1] == "lessons" && path_.back() == "container") {
      lessonOpen_.pop_back();
    }
    path_.pop_back();
  }

  XML_Parser parser_;
  std::vector<std::string> path_;
  // Indices into lessons, the innermost last; pointers would not survive the vector's growth.
  std::vector<int> lessonOpen_;
  bool keepText_ = false;
  std::string text_;
  Place textPlace_{};
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The document's parts, or why it is refused.
std::optional<WordListError> Parse(std::string_view bytes, XML_Parser parser,
                                   KvtmlDocument* document) {
  XML_SetUserData(parser, document);
  XML_SetElementHandler(parser, KvtmlDocument::Start, KvtmlDocument::End);
  XML_SetCharacterDataHandler(parser, KvtmlDocument::Text);
  XML_SetEntityDeclHandler(parser, KvtmlDocument::EntityDeclared);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // Parsed a piece at a time, so that a refusal stops it early.
  constexpr std::size_t Piece = 1 << 16;
  std::size_t at = 0;
  // Runs at least once, so empty input also reaches expat as a final piece and is refused as no
  // XML. A document of 100000 bytes goes as 65536 with last false, then 34464 with last true.
  do {
    const std::size_t length = std::min(Piece, bytes.size() - at);
    const bool last = at + length == bytes.size();
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(length), last) != XML_STATUS_OK) {
      // After a stop, expat's own error says only that parsing was aborted; the refusal holds the
      // reason and the place.
      if (document->refusal) return document->refusal;
      WordListError error{WordListError::notXml, static_cast<int>(XML_GetCurrentLineNumber(parser)),
                          static_cast<int>(XML_GetCurrentColumnNumber(parser)) + 1};
      error.detail = XML_ErrorString(XML_GetErrorCode(parser));
      return error;
    }
    at += length;
  } while (at < bytes.size());
  return document->refusal;
}

// The ids of the entries of the lesson called `name` and of the lessons inside it.
std::optional<std::vector<std::string> > EntriesOfLesson(const std::vector<Lesson>& lessons,
                                                         const std::string& name) {
  std::vector<bool> chosen(lessons.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < lessons.size(); ++i) {
    const int parent = lessons[i].parent;
    // One forward pass is enough, since a parent stands before its children. With "A", then "B"
    // inside it, then "C" beside "A", asking for "A" chooses the first two. Lessons that share the
    // name are all chosen.
    chosen[i] =
        lessons[i].name == name || (parent >= 0 && chosen[static_cast<std::size_t>(parent)]);
    any = any || chosen[i];
  }
  // An unknown lesson is told apart from one without entries, which gives an empty vector.
  if (!any) return std::nullopt;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < lessons.size(); ++i) {
    if (chosen[i]) ids.insert(ids.end(), lessons[i].entries.begin(), lessons[i].entries.end());
  }
  // ReadKvtmlList looks ids up with binary_search, which needs them sorted; duplicates do no harm
  // there.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

bool ReadsKvtml() {
  return true;
}

WordListReading ReadKvtmlList(std::string_view bytes, const WordListRequest& request) {
  WordListReading reading;
  // Naming the encoding here overrides the one the document declares.
  const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw std::bad_alloc();
  const auto document = std::make_unique<KvtmlDocument>(parser.get());
  if (auto refusal = Parse(bytes, parser.get(), document.get())) {
    AddError(reading, std::move(*refusal));
    return reading;
  }
  if (document->identifiers.empty() && document->entries.empty()) {
    AddError(reading, {WordListError::notKvtml, 0, 0});
    return reading;
  }
  const auto& identifiers = document->identifiers;
  if (identifiers.size() < 2) {
    AddError(reading, {WordListError::oneLanguage, 0, 0});
    return reading;
  }
  std::array<int, 2> columns = request.columns;
  // One missing column replaces both: {3, 0} becomes {1, 2}.
  if (columns[0] <= 0 || columns[1] <= 0) columns = {1, 2};
  for (int column : columns) {
    if (static_cast<std::size_t>(column) > identifiers.size()) {
      WordListError error{WordListError::unknownColumn, 0, 0};
      error.wanted = column;
      AddError(reading, error);
    }
  }
  std::optional<std::vector<std::string> > lesson;
  if (!request.lesson.empty()) {
    lesson = EntriesOfLesson(document->lessons, request.lesson);
    if (!lesson) {
      WordListError error{WordListError::noLesson, 0, 0};
      error.detail = request.lesson;
      AddError(reading, error);
    }
  }
  // Both columns and the lesson are checked before this, so one reading can report several faults
  // of the request.
  if (reading.errorCount > 0) return reading;

  std::array<const Identifier*, 2> languages{};
  for (int s = 0; s < 2; ++s) {
    const Identifier& identifier = identifiers[static_cast<std::size_t>(columns[s] - 1)];
    languages[s] = &identifier;
    const std::string tag = LanguageTag(identifier.locale);
    reading.languages[s] = tag.empty() ? LanguageTag(identifier.name) : tag;
  }
  const bool forward = request.direction == Direction::forward;
  // languages keeps the order of the columns; only the tags are swapped, so that 0 is the shown
  // side and 1 the answer.
  if (!forward) std::swap(reading.languages[0], reading.languages[1]);

  for (const Entry& entry : document->entries) {
    if (lesson && !std::binary_search(lesson->begin(), lesson->end(), entry.id)) continue;
    // An entry with no text in either language is a blank line between groups of words.
    const auto textOf = [&](const Identifier* language) -> const Translation* {
      for (const Translation& t : entry.translations) {
        if (t.id == language->id) return &t;
      }
      return nullptr;
    };
    const Translation* first = textOf(languages[0]);
    const Translation* second = textOf(languages[1]);
    if ((!first || first->text.empty()) && (!second || second->text.empty())) continue;
    WordPair pair;
    bool failed = false;
    for (int s = 0; s < 2 && !failed; ++s) {
      // Forward, the second column is the answer; backward, the first: with s at 0 and forward
      // false, both sides of the comparison are false and so equal.
      const bool answerSide = (s == 1) == forward;
      const Translation* translation = s == 0 ? first : second;
      std::string text;
      // A language without a translation has no place of its own, so its error points at the
      // entry.
      Place place = entry.place;
      if (translation) {
        text = translation->text;
        place = translation->place;
      }
      auto error = ReadSide(text, false, answerSide,
                            answerSide ? request.limits.answer : request.limits.shown,
                            {place.line, place.column}, answerSide ? pair.answer : pair.shown);
      if (error) {
        AddError(reading, std::move(*error));
        failed = true;
      }
    }
    // After an error no more pairs are added, but the remaining entries are still read so that
    // their errors are reported too.
    if (!failed && reading.errorCount == 0) reading.pairs.push_back(std::move(pair));
  }
  FinishReading(reading);
  return reading;
}

#endif

}  // namespace vocabulary
