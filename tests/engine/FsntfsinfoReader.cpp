/*
 * Parses the dump line by line into a map of records keyed by entry number. A header line for an
 * entry or an attribute closes the attribute before it, and the indented lines after it gather in
 * a shared field map. Closing an attribute picks the fields its type calls for and stores them in
 * the current record, so nothing of an attribute is stored until the next header or the end of
 * input.
 */
#include "FsntfsinfoReader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tarvelo::test {

namespace {

// "Mar 31, 2012 08:48:10.304362800 UTC" to "2012-03-31T08:48:10.304Z".
std::string IsoTime(const std::string& text) {
  if (text.rfind("Not set", 0) == 0) return "1601-01-01T00:00:00.000Z";
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (text.compare(0, 3, months[i]) == 0) month = i + 1;
  char iso[32];
  // Fixed columns: the year is at 8, the day at 4, and 12 characters from 13 give "08:48:10.304",
  // cut rather than rounded.
  std::snprintf(iso, sizeof iso, "%s-%02d-%sT%sZ", text.substr(8, 4).c_str(), month, text.substr(4, 2).c_str(),
                text.substr(13, 12).c_str());
  return iso;
}

uint64_t RecordOf(const std::string& reference) {  // "289-27" or "Not set (0)"
  // Parsing stops at the dash, so "289-27" gives 289.
  return reference.rfind("Not set", 0) == 0 ? 0 : std::strtoull(reference.c_str(), nullptr, 10);
}

}  // namespace

std::map<uint64_t, TExpectedRecord> ReadFsntfsinfo(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<uint64_t, TExpectedRecord> records;
  TExpectedRecord* record = nullptr;
  uint32_t type = 0;
  std::map<std::string, std::string> fields;
  auto finishAttribute = [&] {
    if (!record || type == 0) return;
    if (type == 0x10) {
      record->HasStandardInfo = true;
      record->Modified = IsoTime(fields["Modification time"]);
      record->Attributes = std::strtoul(fields["File attribute flags"].c_str(), nullptr, 16);
    } else if (type == 0x30) {
      const std::string& ns = fields["Name space"];
      // "(3)" at the end of the name space gives 3.
      record->Names.push_back({fields["Name"], RecordOf(fields["Parent file reference"]),
                               std::atoi(ns.substr(ns.find('(') + 1).c_str()), fields["Path hint"]});
    } else if (type == 0x80 && !fields.count("Name") && fields.count("Data size")) {
      const std::string& vcn = fields["Data VCN range"];
      // Only the extent starting at VCN 0 counts: "0 - 15" is taken, "16 - 31" is not.
      if (vcn.empty() || vcn.rfind("0 -", 0) == 0) {
        record->HasData = true;
        record->DataSize = std::strtoull(fields["Data size"].c_str(), nullptr, 10);
      }
    } else if (type == 0x90 && fields["Name"] == "$I30") {
      record->IsFolder = true;
    }
    // Type 0 makes a second call do nothing until another Type line is read.
    type = 0;
    fields.clear();
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MFT entry: ", 0) == 0) {
      finishAttribute();
      // Map nodes stay put on insertion, so this pointer survives later entries.
      record = &records[std::strtoull(line.c_str() + 11, nullptr, 10)];
      continue;
    }
    if (line.rfind("Attribute: ", 0) == 0) {
      finishAttribute();
      continue;
    }
    const size_t colon = line.find(": ");
    // Exactly one leading tab marks a field; deeper lines are skipped.
    if (line.empty() || line[0] != '\t' || line[1] == '\t' || colon == std::string::npos) continue;
    std::string key = line.substr(1, line.find('\t', 1) - 1);
    const std::string value = line.substr(colon + 2);
    if (key == "Type") type = std::strtoul(value.substr(value.find("(0x") + 1).c_str(), nullptr, 16);
    else if (key == "Is allocated" && record) record->Allocated = value == "true";
    else if (key == "Base record file reference" && record) record->BaseRecord = RecordOf(value);
    else fields[key] = value;
  }
  // No header follows the last attribute.
  finishAttribute();
  return records;
}

}  // namespace tarvelo::test
