#include "core/exact_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace norvalume::exact_decimal {
namespace {

// Limbs held in place: the widest number needed is below 4,000 bits (a double's exact expansion,
// 2,547; a quotient's terms, at most 10^1131 shifted by 64), so no conversion allocates.
class Limbs {
 public:
  static constexpr std::size_t kCapacity = 160;  // 5,120 bits
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::uint32_t& operator[](std::size_t i) { return a_[i]; }
  std::uint32_t operator[](std::size_t i) const { return a_[i]; }
  std::uint32_t back() const { return a_[n_ - 1]; }
  std::uint32_t* begin() { return a_.data(); }
  std::uint32_t* end() { return a_.data() + n_; }
  void push_back(std::uint32_t v) {
    if (n_ == kCapacity) std::abort();  // beyond every bound the callers keep
    a_[n_++] = v;
  }
  void pop_back() { --n_; }
  // count zero limbs at the low end.
  void PrependZeros(std::size_t count) {
    if (n_ + count > kCapacity) std::abort();
    std::memmove(a_.data() + count, a_.data(), n_ * sizeof(std::uint32_t));
    std::fill_n(a_.data(), count, 0u);
    n_ += count;
  }

 private:
  std::array<std::uint32_t, kCapacity> a_;
  std::size_t n_ = 0;
};

// A natural number, 32 bits a limb, least significant first, no leading zero limb; schoolbook
// arithmetic is quick enough at these widths.
class Natural {
 public:
  explicit Natural(std::uint64_t v = 0) {
    for (; v != 0; v >>= 32) limbs_.push_back(static_cast<std::uint32_t>(v));
  }

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
  }

  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void MultiplyByPower(std::uint32_t base, std::int64_t power) {
    // base^k in one limb: 10^9 and 5^13 fit.
    const std::uint32_t step = base == 10 ? 1'000'000'000u : 1'220'703'125u;
    const int stepPower = base == 10 ? 9 : 13;
    for (; power >= stepPower; power -= stepPower) MultiplyAdd(step, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= base;
    MultiplyAdd(rest, 0);
  }

  void ShiftLeft(int bits) {
    if (IsZero() || bits == 0) return;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.PrependZeros(whole);
  }

  void ShiftRightOne() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    Trim();
  }

  // -1, 0 or 1 as this is below, equal to or above other.
  int Compare(const Natural& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // this -= other; other must not be larger.
  void Subtract(const Natural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t =
          std::int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
      borrow = t < 0;
      limbs_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    Trim();
  }

  // Divides by d (below 2^32), returning the remainder.
  std::uint32_t DivideSmall(std::uint32_t d) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t t = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / d);
      rest = t % d;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  std::string Decimal() const {
    Natural rest = *this;
    std::string reversed;
    while (!rest.IsZero()) {
      std::uint32_t chunk = rest.DivideSmall(1'000'000'000u);
      for (int i = 0; i < 9; ++i, chunk /= 10)
        reversed.push_back(static_cast<char>('0' + chunk % 10));
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  Limbs limbs_;
};

// numerator / denominator (neither zero) rounded to the format.
std::optional<double> RoundedQuotient(Natural numerator, Natural denominator, Format format) {
  // Scaled so that the quotient has 63 or 64 bits: 53 to keep, the rest to round by.
  const int shift = 63 - (numerator.BitLength() - denominator.BitLength());
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  std::uint64_t quotient = 0;
  denominator.ShiftLeft(63);
  for (int bit = 63; bit >= 0; --bit, denominator.ShiftRightOne()) {
    if (numerator.Compare(denominator) >= 0) {
      numerator.Subtract(denominator);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  const bool sticky = !numerator.IsZero();
  // value = (quotient + a fraction when sticky) × 2^-shift
  const int length = 64 - std::countl_zero(quotient);
  int dropped = length - format.mantissaBits;
  if (-shift + dropped < format.lowestExponent) dropped = format.lowestExponent + shift;
  std::uint64_t kept = 0;
  if (dropped < 64) {
    kept = quotient >> dropped;
    const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  } else if (dropped == 64 && (quotient > (std::uint64_t{1} << 63) || sticky) &&
             quotient >= (std::uint64_t{1} << 63)) {
    kept = 1;  // just over half the smallest subnormal
  }
  if (kept == 0) return std::nullopt;
  const int exponent = -shift + dropped;
  if (exponent + 64 - std::countl_zero(kept) > format.highestExponent) return std::nullopt;
  return std::ldexp(static_cast<double>(kept), exponent);
}

int DecimalExponentBound(const Format& format) {
  return format.mantissaBits == 24 ? 50 : 330;
}

struct Decomposed {
  std::uint64_t mantissa;
  int exponent;  // value = mantissa × 2^exponent
};

Decomposed Decompose(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// digits (the first not zero) with one added at the last place; may gain a digit.
Digits AddOneAtLastPlace(Digits d) {
  std::size_t k = d.digits.size();
  while (k > 0 && d.digits[k - 1] == '9') d.digits[--k] = '0';
  if (k == 0) {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  } else {
    ++d.digits[k - 1];
  }
  return d;
}

bool ReadsBackAs(const Digits& d, double value, Format format) {
  const std::optional<double> back =
      ToBinary(d.digits, d.exponent - static_cast<std::int64_t>(d.digits.size()) + 1, format);
  return back && *back == value;
}

void DropTrailingZeros(Digits& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

}  // namespace

std::optional<double> ToBinary(std::string_view digits, std::int64_t exponent, Format format) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0.0;
  digits.remove_prefix(first);
  // value lies in [10^(magnitude - 1), 10^magnitude): far outside the format, no arithmetic.
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + exponent;
  const int bound = DecimalExponentBound(format);
  if (magnitude > bound || magnitude < -bound) return std::nullopt;
  // The usual short number: both parts exact in a double, so one rounded division or product
  // is the correctly rounded value.
  const std::size_t last = digits.find_last_not_of('0');
  const std::int64_t shift = exponent + static_cast<std::int64_t>(digits.size() - 1 - last);
  if (format.mantissaBits == kDouble.mantissaBits && last < 15 && shift >= -22 && shift <= 22) {
    double whole = 0;
    for (std::size_t i = 0; i <= last; ++i) whole = whole * 10 + (digits[i] - '0');
    double power = 1;
    for (std::int64_t i = 0; i < (shift < 0 ? -shift : shift); ++i) power *= 10;
    return shift < 0 ? whole / power : whole * power;
  }
  Natural numerator;
  for (std::size_t i = 0; i < digits.size(); i += 9) {
    const std::size_t n = std::min<std::size_t>(9, digits.size() - i);
    std::uint32_t chunk = 0, scale = 1;
    for (std::size_t j = 0; j < n; ++j) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + j] - '0');
      scale *= 10;
    }
    numerator.MultiplyAdd(scale, chunk);
  }
  Natural denominator(1);
  if (exponent >= 0) {
    numerator.MultiplyByPower(10, exponent);
  } else {
    denominator.MultiplyByPower(10, -exponent);
  }
  return RoundedQuotient(std::move(numerator), std::move(denominator), format);
}

Digits ExactDigits(double value) {
  if (value == 0) return {"0", 0};
  const Decomposed d = Decompose(std::fabs(value));
  Natural n(d.mantissa);
  int exponent10 = 0;
  if (d.exponent >= 0) {
    n.ShiftLeft(d.exponent);
  } else {
    // m × 2^-k = m × 5^k × 10^-k
    n.MultiplyByPower(5, -d.exponent);
    exponent10 = d.exponent;
  }
  Digits out{n.Decimal(), 0};
  out.exponent = exponent10 + static_cast<int>(out.digits.size()) - 1;
  DropTrailingZeros(out);
  return out;
}

Digits RoundedDigits(double value, int significant) {
  Digits exact = ExactDigits(value);
  const auto n = static_cast<std::size_t>(significant);
  if (exact.digits.size() <= n) {
    exact.digits.resize(n, '0');
    return exact;
  }
  const std::string_view rest = std::string_view(exact.digits).substr(n);
  const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos;
  const bool up =
      rest[0] > '5' || (rest[0] == '5' && !tie) || (tie && (exact.digits[n - 1] - '0') % 2 == 1);
  exact.digits.resize(n);
  return up ? AddOneAtLastPlace(std::move(exact)) : exact;
}

namespace {

// The nearest decimal of n digits that reads back as value, if there is one.
std::optional<Digits> ReadingBack(const Digits& exact, std::size_t n, double value, Format format) {
  if (n >= exact.digits.size()) return exact;
  const Digits below{exact.digits.substr(0, n), exact.exponent};
  const Digits above = AddOneAtLastPlace(below);
  const bool belowReads = ReadsBackAs(below, value, format);
  const bool aboveReads = ReadsBackAs(above, value, format);
  if (belowReads && aboveReads) return RoundedDigits(value, static_cast<int>(n));
  if (belowReads) return below;
  if (aboveReads) return above;
  return std::nullopt;
}

}  // namespace

Digits ShortestDigits(double value, Format format) {
  value = std::fabs(value);
  const Digits exact = ExactDigits(value);
  // A decimal of n digits that reads back is one of n + 1 digits too: the fewest are found by
  // halving. 17 digits always do for a double, 9 for a float.
  std::size_t low = 1, high = format.mantissaBits == 24 ? 9 : 17;
  std::optional<Digits> found = ReadingBack(exact, high, value, format);
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (std::optional<Digits> d = ReadingBack(exact, middle, value, format)) {
      found = std::move(d);
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  Digits chosen = found ? *found : exact;
  DropTrailingZeros(chosen);
  return chosen;
}

}  // namespace norvalume::exact_decimal
