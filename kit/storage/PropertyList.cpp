#include "kit/storage/PropertyList.h"

#include "kit/base/Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace kit {
namespace {

// Deeper nesting is refused both ways: the reader recurses once per level.
constexpr int kMaxDepth = 512;
// Text once every shared string is copied at each use, in UTF-8 bytes. Twice the largest file, so a
// file without shared strings always fits (UTF-16 text grows by half as UTF-8).
constexpr std::uint64_t kMaxExpandedText = 2 * PropertyList::kMaxDataSize;
constexpr std::size_t kTrailerSize = 32;
constexpr std::string_view kMagic = "bplist00";

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool isCleanText(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (text[pos] == '\0' || !decodeUtf8(text, pos)) return false;
    }
    return true;
}

bool representable(const Value& value, int depth) {
    if (depth > kMaxDepth) return false;
    switch (value.type()) {
        case Value::value_t::boolean:
        case Value::value_t::number_integer:
        case Value::value_t::number_float:
            return true;
        case Value::value_t::number_unsigned:
            return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
        case Value::value_t::string:
            return isCleanText(value.get_ref<const std::string&>());
        case Value::value_t::array:
            return std::all_of(value.begin(), value.end(),
                               [depth](const Value& child) { return representable(child, depth + 1); });
        case Value::value_t::object:
            for (const auto& [key, child] : value.items())
                if (!isCleanText(key) || !representable(child, depth + 1)) return false;
            return true;
        default:
            return false;
    }
}

// Only called on representable values.
plist_t toNode(const Value& value) {
    switch (value.type()) {
        case Value::value_t::boolean:
            return plist_new_bool(value.get<bool>() ? 1 : 0);
        case Value::value_t::number_integer:
            // Stored as the two's-complement bits; read back as signed.
            return plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>()));
        case Value::value_t::number_unsigned:
            return plist_new_uint(value.get<std::uint64_t>());
        case Value::value_t::number_float:
            return plist_new_real(value.get<double>());
        case Value::value_t::string:
            return plist_new_string(value.get_ref<const std::string&>().c_str());
        case Value::value_t::array: {
            plist_t array = plist_new_array();
            for (const Value& child : value) plist_array_append_item(array, toNode(child));
            return array;
        }
        default: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, child] : value.items())
                plist_dict_set_item(dict, key.c_str(), toNode(child));
            return dict;
        }
    }
}

// --- Structure check of untrusted bytes -------------------------------------------------------
// The parser underneath recurses without a limit and copies shared objects, so a crafted file
// could exhaust the stack or memory. Before handing bytes over, the object graph is checked: every
// offset, length and reference in bounds, only the six kinds of objects, no cycles, bounded
// nesting, and a bounded size once shared objects are counted at each use, both in objects and in
// bytes of text (one long string referenced many thousand times is a small file but gigabytes once
// read).

class Structure {
  public:
    explicit Structure(std::string_view bytes) : bytes_(bytes) {}

    bool check() {
        if (bytes_.size() < kMagic.size() + kTrailerSize || bytes_.substr(0, kMagic.size()) != kMagic ||
            bytes_.size() > std::numeric_limits<std::uint32_t>::max())
            return false;
        std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = std::uint8_t(bytes_[trailer + 6]);
        refSize_ = std::uint8_t(bytes_[trailer + 7]);
        std::uint64_t count = number(trailer + 8, 8);
        std::uint64_t top = number(trailer + 16, 8);
        tableOffset_ = number(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (tableOffset_ < kMagic.size() || tableOffset_ > trailer) return false;
        if (count == 0 || count > (trailer - tableOffset_) / offsetSize_ || top >= count) return false;
        objects_.resize(count);
        for (std::uint64_t i = 0; i < count; ++i)
            if (!readObject(objects_[i], number(tableOffset_ + i * offsetSize_, offsetSize_))) return false;
        return graphIsBounded(top);
    }

  private:
    enum class Kind { scalar, string, array, dict };
    struct Object {
        Kind kind = Kind::scalar;
        std::uint64_t refs = 0;      // where the references start
        std::uint64_t refCount = 0;  // number of references (keys and values for a dictionary)
        int state = 0;               // 0 unseen, 1 being walked, 2 done
        int height = 0;
        std::uint64_t size = 0;  // objects once shared ones are counted at each use
        std::uint64_t text = 0;  // bytes of text, likewise
    };

    std::uint64_t number(std::uint64_t pos, unsigned width) const {
        std::uint64_t n = 0;
        for (unsigned i = 0; i < width; ++i) n = (n << 8) | std::uint8_t(bytes_[pos + i]);
        return n;
    }

    bool fits(std::uint64_t pos, std::uint64_t length) const {
        return pos <= tableOffset_ && length <= tableOffset_ - pos;
    }

    // The element count of a string or container whose marker is at pos; moves pos past it.
    bool length(unsigned info, std::uint64_t& pos, std::uint64_t& n) const {
        ++pos;
        if (info != 0xF) {
            n = info;
            return true;
        }
        if (!fits(pos, 1)) return false;
        std::uint8_t marker = std::uint8_t(bytes_[pos]);
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return false;
        unsigned width = 1u << (marker & 0xF);
        if (!fits(pos + 1, width)) return false;
        n = number(pos + 1, width);
        pos += 1 + width;
        return true;
    }

    bool noNul(std::uint64_t pos, std::uint64_t n, unsigned unit) const {
        for (std::uint64_t i = 0; i < n; ++i) {
            bool zero = true;
            for (unsigned j = 0; j < unit; ++j) zero = zero && bytes_[pos + i * unit + j] == '\0';
            if (zero) return false;
        }
        return true;
    }

    bool readObject(Object& object, std::uint64_t pos) {
        if (pos < kMagic.size() || !fits(pos, 1)) return false;
        std::uint8_t marker = std::uint8_t(bytes_[pos]);
        unsigned type = marker >> 4, info = marker & 0xF;
        std::uint64_t n = 0;
        switch (type) {
            case 0x0:  // false, true
                return info == 0x8 || info == 0x9;
            case 0x1:  // integers of 1, 2, 4 or 8 bytes
                return info <= 3 && fits(pos + 1, 1u << info);
            case 0x2:  // reals of 4 or 8 bytes
                return (info == 2 || info == 3) && fits(pos + 1, 1u << info);
            case 0x5:    // ASCII text
            case 0x6: {  // UTF-16 text
                unsigned unit = type == 0x5 ? 1 : 2;
                if (!length(info, pos, n) || n > tableOffset_ / unit || !fits(pos, n * unit)) return false;
                object.kind = Kind::string;
                // A UTF-16 unit becomes at most 3 bytes of UTF-8.
                object.text = type == 0x5 ? n : 3 * n;
                return noNul(pos, n, unit);
            }
            case 0xA:
            case 0xD: {
                if (!length(info, pos, n)) return false;
                std::uint64_t refs = type == 0xD ? 2 : 1;
                if (n > tableOffset_ / (refs * refSize_) || !fits(pos, n * refs * refSize_)) return false;
                object.kind = type == 0xA ? Kind::array : Kind::dict;
                object.refs = pos;
                object.refCount = n * refs;
                for (std::uint64_t i = 0; i < object.refCount; ++i)
                    if (ref(object, i) >= objects_.size()) return false;
                return true;
            }
            default:
                return false;
        }
    }

    std::uint64_t ref(const Object& object, std::uint64_t i) const {
        return number(object.refs + i * refSize_, refSize_);
    }

    bool graphIsBounded(std::uint64_t top) {
        const std::uint64_t maxSize = std::min<std::uint64_t>(16 * objects_.size() + 65536, 1u << 24);
        struct Frame {
            std::uint64_t object;
            std::uint64_t next;
        };
        std::vector<Frame> stack{{top, 0}};
        objects_[top].state = 1;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            Object& object = objects_[frame.object];
            if (frame.next < object.refCount) {
                std::uint64_t childIndex = ref(object, frame.next);
                Object& child = objects_[childIndex];
                bool isKey = object.kind == Kind::dict && frame.next < object.refCount / 2;
                ++frame.next;
                if (isKey && child.kind != Kind::string) return false;
                if (child.state == 1) return false;  // a cycle
                if (child.state == 0) {
                    if (stack.size() >= std::size_t(kMaxDepth)) return false;
                    child.state = 1;
                    stack.push_back({childIndex, 0});
                    continue;
                }
                object.height = std::max(object.height, child.height);
                object.size += child.size;
                object.text += child.text;
                if (object.size > maxSize || object.text > kMaxExpandedText) return false;
                continue;
            }
            object.height += 1;
            object.size += 1;
            object.state = 2;
            stack.pop_back();
            if (!stack.empty()) {
                // The parent meets this child again as done when it moves on: step back to it.
                --stack.back().next;
            }
        }
        return objects_[top].size <= maxSize && objects_[top].text <= kMaxExpandedText &&
               objects_[top].height <= kMaxDepth;
    }

    std::string_view bytes_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::vector<Object> objects_;
};

std::optional<std::string> ownedText(char* text) {
    if (!text) return std::nullopt;
    std::string result(text);
    std::free(text);
    if (!isCleanText(result)) return std::nullopt;
    return result;
}

std::optional<Value> toValue(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            return Value(static_cast<std::int64_t>(bits));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            std::optional<std::string> string = ownedText(text);
            if (!string) return std::nullopt;
            return Value(std::move(*string));
        }
        case PLIST_ARRAY: {
            Value array = Value::array();
            std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < n; ++i) {
                std::optional<Value> child = toValue(plist_array_get_item(node, i));
                if (!child) return std::nullopt;
                array.push_back(std::move(*child));
            }
            return array;
        }
        case PLIST_DICT: {
            Value dict = Value::object();
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
            for (;;) {
                char* rawKey = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &rawKey, &item);
                if (!item) {
                    std::free(rawKey);
                    return dict;
                }
                std::optional<std::string> key = ownedText(rawKey);
                std::optional<Value> child = key ? toValue(item) : std::nullopt;
                if (!child) return std::nullopt;
                dict[*key] = std::move(*child);
            }
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

bool PropertyList::canRepresent(const Value& value) {
    return representable(value, 1);
}

std::optional<std::string> PropertyList::binaryData(const Value& value) {
    if (!canRepresent(value)) return std::nullopt;
    PlistPtr root(toNode(value));
    char* bytes = nullptr;  // the writer does nothing unless this starts out null
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) return std::nullopt;
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    // What could not be read back is not written: the writer shares equal strings and numbers, so a
    // small list can still grow past the reader's bounds once they are copied at each use.
    if (result.size() > kMaxDataSize || !Structure(result).check()) return std::nullopt;
    return result;
}

std::optional<Value> PropertyList::fromBinaryData(std::string_view bytes) {
    if (bytes.size() > kMaxDataSize || !Structure(bytes).check()) return std::nullopt;
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    if (!node) return std::nullopt;
    PlistPtr root(node);
    return toValue(root.get());
}

}  // namespace kit
