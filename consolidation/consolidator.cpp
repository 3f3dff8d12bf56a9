/*
 * Accumulates an entity's accounts in memory: records_ holds the header at index 0 and the merged
 * accounts after it, and keys_ maps each key to an index in records_. Accounts are appended or
 * overwritten in place but not moved, so those indexes stay valid. WorkFile walks the vector and
 * ConsolidatedLedger walks the map, which gives the two outputs their different orders.
 */
#include "consolidation/consolidator.h"

#include <cstring>

namespace qm {
namespace {

namespace lf = ledger_fields;

constexpr const Field* kScaledAmounts[] = {&lf::kPeriodActivity, &lf::kBalance, &lf::kUnclosedBalance,
                                           &lf::kExtraAmount1, &lf::kExtraAmount2};

// Both parts are copied at full field width, blanks included, so number and line cannot run into
// each other ambiguously.
std::string KeyOf(const uint8_t* account) {
  std::string key(reinterpret_cast<const char*>(account + lf::kAccountNumber.offset),
                  static_cast<size_t>(lf::kAccountNumber.width));
  key.append(reinterpret_cast<const char*>(account + lf::kFsLine.offset), static_cast<size_t>(lf::kFsLine.width));
  return key;
}

}  // namespace

float ScaleFactor(int percent) { return static_cast<float>(percent) / 100.0f; }

Consolidator::Consolidator(std::string_view entityNameField) : entityName_(entityNameField) {
  Record header;
  header.fill(' ');
  PutField(header.data(), lf::kCompanyName, entityName_);
  records_.push_back(header);
}

void Consolidator::TakeHeader(const uint8_t* memberHeader) {
  Record& header = records_[0];
  std::memcpy(header.data(), memberHeader, header.size());
  PutField(header.data(), lf::kCompanyName, entityName_);
}

void Consolidator::Merge(const uint8_t* account, double factor) {
  std::string key = KeyOf(account);
  const auto at = keys_.find(key);
  // Amounts are computed in this scratch record, so an overflow thrown at any of the five leaves
  // records_ and keys_ as they were.
  Record merged;
  if (at == keys_.end()) {
    std::memcpy(merged.data(), account, merged.size());
    for (const Field* amount : kScaledAmounts)
      PutMbfField(merged.data(), *amount, GetMbfField(account, *amount) * factor);
    // The size before the push is the index the new record gets; the first account gets 1.
    keys_.emplace(std::move(key), static_cast<int>(records_.size()));
    records_.push_back(merged);
    return;
  }
  Record& work = records_[static_cast<size_t>(at->second)];
  merged = work;
  for (const Field* amount : kScaledAmounts)
    PutMbfField(merged.data(), *amount, GetMbfField(work.data(), *amount) + GetMbfField(account, *amount) * factor);
  work = merged;
}

std::vector<uint8_t> Consolidator::WorkFile() const {
  std::vector<uint8_t> out;
  out.reserve(records_.size() * kLedgerRecordLength);
  for (const Record& r : records_) out.insert(out.end(), r.begin(), r.end());
  return out;
}

std::vector<uint8_t> Consolidator::ConsolidatedLedger() const {
  std::vector<uint8_t> out;
  out.reserve(records_.size() * kLedgerRecordLength);
  out.insert(out.end(), records_[0].begin(), records_[0].end());
  for (const auto& [key, index] : keys_) {
    // Works on a copy, so setting Status does not show up in WorkFile.
    Record r = records_[static_cast<size_t>(index)];
    r[static_cast<size_t>(lf::kStatus.offset)] = 1;
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

}  // namespace qm
