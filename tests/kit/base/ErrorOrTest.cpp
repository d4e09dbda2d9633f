/*
 * Checks the result type that carries either a value or an error, in its general form and in the
 * void form that has no value to carry. Asking for the side that is not held must throw and not
 * return a default.
 */
#include "kit/base/ErrorOr.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kit {
namespace {

TEST(ErrorOr, HoldsEitherTheValueOrTheReasonAndRefusesTheOtherSide) {
    const Error kMissing{ErrorCode::kFileDoesNotExist, "no such file"};
    struct Case {
        ErrorOr<std::string> result;
        std::optional<std::string> value;
        std::optional<Error> error;
    };
    // Being a success depends on the type put in, not on its content: an empty string is still a
    // value, and a default Error is still a failure.
    const Case cases[] = {
        {std::string("text"), "text", std::nullopt},
        {std::string(), "", std::nullopt},
        {kMissing, std::nullopt, kMissing},
        {Error{}, std::nullopt, Error{ErrorCode::kUnknown, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(error)"));
        EXPECT_EQ(c.result.ok(), c.value.has_value());
        EXPECT_EQ(static_cast<bool>(c.result), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(c.result.value(), *c.value);
            EXPECT_EQ(*c.result, *c.value);
            EXPECT_EQ(c.result->size(), c.value->size());
            EXPECT_THROW((void)c.result.error(), std::bad_variant_access);
        } else {
            EXPECT_EQ(c.result.error(), *c.error);
            EXPECT_THROW((void)c.result.value(), std::bad_variant_access);
        }
    }
}

TEST(ErrorOr, MovesOutAValueThatCannotBeCopied) {
    ErrorOr<std::unique_ptr<int>> result(std::make_unique<int>(7));
    // Without std::move this would need a copy, which unique_ptr does not allow.
    std::unique_ptr<int> taken = std::move(result).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
}

TEST(ErrorOr, VoidResultIsSuccessOrTheReason) {
    const ErrorOr<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done);
    // The void form throws bad_optional_access where the general form throws bad_variant_access,
    // so a handler for one does not catch the other.
    EXPECT_THROW((void)done.error(), std::bad_optional_access);

    const ErrorOr<void> failed(Error{ErrorCode::kCannotWriteToFile, "disk full"});
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), (Error{ErrorCode::kCannotWriteToFile, "disk full"}));
}

}  // namespace
}  // namespace kit
