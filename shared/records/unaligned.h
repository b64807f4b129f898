// Access to the numbers of the packed records. The records are packed
// (#pragma pack(1)), so a field may lie off its type's alignment: a
// reference or a typed pointer to it is undefined and traps on some
// machines. These helpers only ever copy a field's bytes in and out.
//
// The caller takes a field's place as `static_cast<void*>(&(field))` (or
// with UNALIGNED_OF) and keeps the record alive while the place is used.
// Nothing here allocates or keeps a typed reference to the record.
#pragma once

#include <cstring>
#include <type_traits>

namespace records {

// A copy of a field's value. Calls that take their arguments by reference
// (the test library's comparisons among them) get the copy, not the field.
template <class T> constexpr T ValueOf(T value) { return value; }

// A place of type T in a packed record: read and written by byte copies.
template <class T> class Unaligned {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    class Cell {
    public:
        explicit Cell(void* at) : at_(at) {}
        operator T() const {
            T v;
            std::memcpy(&v, at_, sizeof v);
            return v;
        }
        Cell& operator=(T v) {
            std::memcpy(at_, &v, sizeof v);
            return *this;
        }

    private:
        void* at_;
    };
    Unaligned() = default;
    explicit Unaligned(void* at) : at_(at) {}
    explicit operator bool() const { return at_ != nullptr; }
    Cell operator*() const { return Cell(at_); }
    T get() const { return Cell{at_}; }
    void set(T v) const { Cell{at_} = v; }

private:
    void* at_ = nullptr;
};

}  // namespace records

// The place of a packed record's numeric field, typed by the field.
#define UNALIGNED_OF(field) ::records::Unaligned<std::remove_cvref_t<decltype((field))>>(static_cast<void*>(&(field)))
