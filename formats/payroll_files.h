// The payroll and payables files of the suite's other modules, as far as the
// general ledger reads and writes them (batch entry, lookups, posting).
// Every other byte of their records is carried unchanged.
#pragma once

#include "records/record_format.h"

namespace qm {

constexpr int kPayrollCodeRecordLength = 32;     // "PR0": record n is code n
constexpr int kPayrollControlRecordLength = 50;  // "PR4"
constexpr int kEmployeeRecordLength = 240;       // "PR1"
constexpr int kEarningsRecordLength = 256;       // "PR2": record = the employee's record
constexpr int kDeductionRecordLength = 512;      // "PR5": record = the employee's record
constexpr int kVendorRecordLength = 256;         // "AP1"

// Numbers from here on mark records that hold no employee or vendor.
constexpr int kNoPersonNumber = 32000;

namespace payroll_fields {
// Earning/deduction codes.
inline constexpr Field kEDInUse{"EDInUse", 0, 1, FieldKind::kByte};
inline constexpr Field kEDName{"EDName", 1, 20, FieldKind::kText};
inline constexpr Field kEDAccount{"EDAccount", 21, 10, FieldKind::kText};
inline constexpr Field kEDCategory{"EDCategory", 31, 1, FieldKind::kText};
inline constexpr Field kCodeFields[] = {kEDInUse, kEDName, kEDAccount, kEDCategory};

// Payroll control: records 12-37 byte 0 the kind of the letters A-Z ("E" an
// earning); record 10 bytes 31-34 the wage limit.
inline constexpr Field kCategoryKind{"CategoryKind", 0, 1, FieldKind::kText};
inline constexpr Field kWageLimit{"WageLimit", 31, 4, FieldKind::kMbfSingle};
constexpr int kFirstCategoryRecord = 12;  // letter A; Z is record 37
constexpr int kWageLimitRecord = 10;

// Employees.
inline constexpr Field kEmployeeNumber{"EmployeeNumber", 0, 2, FieldKind::kInt16};
inline constexpr Field kEmployeeName{"EmployeeName", 13, 25, FieldKind::kText};
inline constexpr Field kEmployeeFields[] = {kEmployeeNumber, kEmployeeName};

// Vendors.
inline constexpr Field kVendorNumber{"VendorNumber", 0, 2, FieldKind::kInt16};
inline constexpr Field kVendorName{"VendorName", 2, 30, FieldKind::kText};
inline constexpr Field kVendorPostings{"VendorPostings", 123, 2, FieldKind::kInt16};
inline constexpr Field kVendorPaid{"VendorPaid", 125, 8, FieldKind::kMbfDouble};
inline constexpr Field kVendorAccount{"VendorAccount", 141, 10, FieldKind::kText};
inline constexpr Field kVendorFields[] = {kVendorNumber, kVendorName, kVendorPostings, kVendorPaid, kVendorAccount};

// Earnings history: four sets, indexed 1-4, at these offsets.
inline constexpr int kPayTotalAt[4] = {0, 8, 16, 169};           // MBF doubles
inline constexpr int kCode3TotalAt[4] = {24, 32, 40, 177};       // MBF doubles
inline constexpr int kCode2TotalAt[4] = {48, 52, 56, 185};       // MBF singles
inline constexpr int kCode4TotalAt[4] = {60, 64, 68, 189};       // MBF singles
inline constexpr int kCode5TotalAt[4] = {157, 161, 165, 193};    // MBF singles
inline constexpr int kLimitedWagesAt[4] = {197, 205, 213, 221};  // MBF doubles

// Deduction history: 26 slots of 16 bytes, slot s (1 = A) at (s - 1) * 16.
constexpr int kDeductionSlotSize = 16;
inline constexpr int kSlotTotal1At = 0;  // MBF single
inline constexpr int kSlotTotal2At = 4;  // MBF single
inline constexpr int kSlotTotal3At = 8;  // MBF double
}  // namespace payroll_fields

inline constexpr RecordFormat kPayrollCodeFormat{"EarningDeductionCode", kPayrollCodeRecordLength,
                                                 payroll_fields::kCodeFields};
inline constexpr RecordFormat kEmployeeFormat{"EmployeeRecord", kEmployeeRecordLength, payroll_fields::kEmployeeFields};
inline constexpr RecordFormat kVendorFormat{"VendorRecord", kVendorRecordLength, payroll_fields::kVendorFields};

}  // namespace qm
