/*
 * Turns a list of features into plain text and reads such text back. Each feature is one line of
 * tab-separated fields, with an optional sixth field holding its choices separated by "|". Reading
 * cuts the text with one splitter at three levels: lines, then fields, then choices. Hidden
 * features are not written, so a list read back can be shorter than the one it came from, and its
 * positions can differ.
 */
#include "settings/features.h"

#include <utility>

namespace recomp {

namespace {

// Every piece between separators, empty ones included: "a\t\tb" is three.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The leading digits as an unsigned number, keeping its low 32 bits.
uint32_t LeadingUnsigned(const std::string& text) {
  uint32_t value = 0;
  // Stops at the first character that is no digit, so "12x" gives 12 and an empty text 0. The
  // unsigned arithmetic wraps: 4294967297 gives 1.
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return value;
}

} // namespace

std::string FeatureListText(const std::vector<FeatureInfo>& features) {
  std::string text;
  for (const FeatureInfo& feature : features) {
    if (feature.flags & kFeatureHidden)
      continue;
    // The fields are written as they are, without escaping, so a tab or line break inside one
    // would be read back as a separator.
    text += feature.name + '\t' + feature.group + '\t' + std::to_string(feature.flags) + '\t' +
            feature.label + '\t' + feature.help;
    if (!feature.choices.empty()) {
      text += '\t';
      for (size_t i = 0; i < feature.choices.size(); ++i) {
        if (i != 0)
          text += '|';
        text += feature.choices[i];
      }
    }
    text += '\n';
  }
  return text;
}

std::vector<FeatureInfo> ParseFeatureList(const std::string& text) {
  std::vector<FeatureInfo> features;
  // Needed before text.back() below, which must not be called on an empty string.
  if (text.empty())
    return features;
  std::vector<std::string> lines = Split(text, '\n');
  if (text.back() == '\n')
    lines.pop_back(); // a final LF ends the last line; it starts no new one
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::vector<std::string> fields = Split(line, '\t');
    // Lines with fewer than the five fixed fields are skipped, blank ones among them, since they
    // split into a single empty piece.
    if (fields.size() < 5)
      continue;
    FeatureInfo feature;
    feature.name = fields[0];
    feature.group = fields[1];
    feature.flags = LeadingUnsigned(fields[2]);
    feature.label = fields[3];
    feature.help = fields[4];
    // An empty sixth field means no choices; splitting it would give one empty choice instead.
    if (fields.size() > 5 && !fields[5].empty()) {
      feature.choices = Split(fields[5], '|');
      // Only one empty piece at the end is dropped, so "a|b|" gives two choices. Empty ones
      // further in stay, which keeps the positions of those after them.
      if (feature.choices.back().empty())
        feature.choices.pop_back();
    }
    features.push_back(std::move(feature));
  }
  return features;
}

} // namespace recomp
