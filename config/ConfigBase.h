#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "config/Conversion.h"
#include "config/PlainValue.h"

namespace Stories::Configuration {

// A configuration text that cannot be read, or a value that cannot be converted
// to its key's type. The message names the source, the line and column and the
// key's JSON pointer.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConfigBase;

// Sets one key of a configuration from an untyped value.
class PropertySetterBase {
public:
    explicit PropertySetterBase(std::string name) : _name(std::move(name)) {}
    virtual ~PropertySetterBase() = default;

    // The key's JSON name.
    const std::string& Name() const { return _name; }
    // Converts the value at `at` to the key's type and sets the key of `obj`.
    // Throws Engine::JsonError when the value cannot be converted (nothing is set
    // then).
    virtual void SetValue(ConfigBase& obj, const JsonCursor& at) const = 0;

private:
    std::string _name;
};

// A key of any type but an enumeration: converted by the JSON reading rules.
template <class Owner, class T>
class PropertySetter : public PropertySetterBase {
public:
    PropertySetter(std::string name, T Owner::*member)
        : PropertySetterBase(std::move(name)), _member(member) {}

    void SetValue(ConfigBase& obj, const JsonCursor& at) const override {
        T converted = Convert(at);
        static_cast<Owner&>(obj).*_member = std::move(converted);
    }

protected:
    virtual T Convert(const JsonCursor& at) const { return ConvertValue<T>(at); }

private:
    T Owner::*_member;
};

// A key of an enumeration type: the value's text is parsed as a member name (or
// number), case-sensitive.
template <class Owner, class E>
class EnumPropertySetter : public PropertySetter<Owner, E> {
public:
    using PropertySetter<Owner, E>::PropertySetter;

protected:
    E Convert(const JsonCursor& at) const override {
        const PlainValue& value = at.Value();
        if (value.IsNull()) {
            return E{};
        }
        std::string text;
        if (auto* s = value.Get<std::string>()) {
            text = *s;
        } else if (value.Get<std::int64_t>()) {
            text = value.ToJson();
        }
        E out{};
        if (text.empty() || !Detail::EnumFromText(std::string_view(text), out)) {
            Detail::Fail("a member name", at);
        }
        return out;
    }
};

struct PropertySetterCreator {
    template <class Owner, class T>
    static std::unique_ptr<PropertySetterBase> Create(std::string name, T Owner::*member) {
        if constexpr (std::is_enum_v<T>) {
            return std::make_unique<EnumPropertySetter<Owner, T>>(std::move(name), member);
        } else {
            return std::make_unique<PropertySetter<Owner, T>>(std::move(name), member);
        }
    }
};

// The base of a configuration record: its keys by JSON name, and the way single
// keys are set from outside (the append file, the remote override).
class ConfigBase {
public:
    using Properties = std::map<std::string, std::unique_ptr<PropertySetterBase>, std::less<>>;

    virtual ~ConfigBase() = default;

    // Parses `configJson` as one JSON object and applies its members. `source`
    // names the text in error messages. Throws ConfigError when the text is not
    // a JSON object (or passes the limits), or at the first value that cannot be
    // converted (the members before it stay applied).
    void AppendConfig(std::string_view configJson, std::string_view source = "configuration");
    // Applies every member whose name is a key, in order; other members are
    // ignored. Nothing when `config` is null.
    void AppendConfig(const PlainObject* config, std::string_view source = "configuration");
    void AppendConfig(const PlainObject& config, std::string_view source = "configuration") {
        AppendConfig(&config, source);
    }

    const Properties& Keys() const { return *_properties; }

    // A configuration text no honest file reaches.
    static constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;

protected:
    explicit ConfigBase(std::shared_ptr<const Properties> properties)
        : _properties(std::move(properties)) {}
    ConfigBase(const ConfigBase&) = default;
    ConfigBase& operator=(const ConfigBase&) = default;

private:
    void Apply(const PlainObject& members, const JsonCursor& root);

    // Shared by every record of one type: the setters hold member pointers only.
    std::shared_ptr<const Properties> _properties;
};

}  // namespace Stories::Configuration
