// make_guide README.md OUT.html: the user guide the editor's Help opens,
// made from the README's sections on the editor and the command line, so
// the two never tell different stories. The README's plain layout is read:
// "## " and "### " headings, paragraphs, "- " and "1. " lists whose items
// go on in lines indented less than four spaces, and blocks indented by
// four spaces or more (command lines and their descriptions), kept as they
// stand.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sections taken, from the first heading to the one that ends them.
const char* const kFirst = "## Editor";
const char* const kEnd = "## Folder map";

std::string Escape(const std::string& s)
{
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Text with `code` spans.
std::string Inline(const std::string& s)
{
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t open = s.find('`', i);
    const size_t close = open == std::string::npos ? std::string::npos : s.find('`', open + 1);
    if (close == std::string::npos) {
      out += Escape(s.substr(i));
      break;
    }
    out += Escape(s.substr(i, open - i)) + "<code>" + Escape(s.substr(open + 1, close - open - 1)) + "</code>";
    i = close + 1;
  }
  return out;
}

size_t Indent(const std::string& s)
{
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

bool Blank(const std::string& s) { return Indent(s) == s.size(); }

// "1. " and the like: the length of the marker, 0 when there is none.
size_t NumberMarker(const std::string& s)
{
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > 0 && i + 1 < s.size() && s[i] == '.' && s[i + 1] == ' ' ? i + 2 : 0;
}

std::string Trim(const std::string& s)
{
  const size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Convert(const std::vector<std::string>& lines)
{
  std::ostringstream html;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (Blank(line)) {
      ++i;
      continue;
    }
    if (line.rfind("### ", 0) == 0) {
      html << "<h3>" << Inline(line.substr(4)) << "</h3>\n";
      ++i;
      continue;
    }
    if (line.rfind("## ", 0) == 0) {
      html << "<h2>" << Inline(line.substr(3)) << "</h2>\n";
      ++i;
      continue;
    }
    if (Indent(line) >= 4) {
      // A block kept as it stands, up to the next line that is not indented.
      std::vector<std::string> block;
      while (i < lines.size() && (Blank(lines[i]) || Indent(lines[i]) >= 4)) block.push_back(lines[i++]);
      while (!block.empty() && Blank(block.back())) block.pop_back();
      html << "<pre>";
      for (size_t k = 0; k < block.size(); ++k) html << (k ? "\n" : "") << Escape(block[k].size() >= 4 ? block[k].substr(4) : "");
      html << "</pre>\n";
      continue;
    }
    const bool bullet = line.rfind("- ", 0) == 0;
    const bool numbered = NumberMarker(line) > 0;
    if (bullet || numbered) {
      html << (bullet ? "<ul>\n" : "<ol>\n");
      while (i < lines.size() && (bullet ? lines[i].rfind("- ", 0) == 0 : NumberMarker(lines[i]) > 0)) {
        std::string item = lines[i].substr(bullet ? 2 : NumberMarker(lines[i]));
        ++i;
        while (i < lines.size() && !Blank(lines[i]) && Indent(lines[i]) > 0 && Indent(lines[i]) < 4) item += " " + Trim(lines[i++]);
        html << "<li>" << Inline(item) << "</li>\n";
      }
      html << (bullet ? "</ul>\n" : "</ol>\n");
      continue;
    }
    std::string paragraph = Trim(line);
    ++i;
    while (i < lines.size() && !Blank(lines[i]) && Indent(lines[i]) < 4 && lines[i].rfind("- ", 0) != 0 &&
           NumberMarker(lines[i]) == 0 && lines[i].rfind("#", 0) != 0)
      paragraph += " " + Trim(lines[i++]);
    html << "<p>" << Inline(paragraph) << "</p>\n";
  }
  return html.str();
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: make_guide README.md OUT.html\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_guide: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::string> lines;
  bool taking = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == kFirst) taking = true;
    if (line == kEnd) break;
    if (taking) lines.push_back(line);
  }
  if (lines.empty()) {
    std::cerr << "make_guide: " << argv[1] << " has no section \"" << kFirst << "\"\n";
    return 1;
  }
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Kestrava user guide</title>\n<style>\n"
       << "body { font-family: sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }\n"
       << "pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }\n"
       << "code { background: #f4f4f4; }\nh2 { border-bottom: 1px solid #ccc; }\n"
       << "</style>\n</head>\n<body>\n<h1>Kestrava user guide</h1>\n"
       << Convert(lines) << "</body>\n</html>\n";
  // Written whole, then moved over the old guide.
  const std::string out = argv[2], temporary = out + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << page.str();
    if (!file.flush()) {
      std::cerr << "make_guide: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), out.c_str()) != 0) {
    std::cerr << "make_guide: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
