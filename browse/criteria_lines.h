// The last search's criteria as a person reads them: the criteria tool's display lines (label,
// operator code and values, joined by its separator) put into words.
#pragma once

#include <string>
#include <vector>

// "City<|> I<|>Oslo;Paris" as "City is one of Oslo; Paris", "Salary<|> > <|>4000" as
// "Salary > 4000", "Born<|> B<|>2000-01-01<|>2000-01-31" as "Born from 2000-01-01 to
// 2000-01-31", "Notes<|>N" as "Notes is blank". A line without the separator (a request's
// heading, "Request 2", "Omit 3") stays as it is.
std::string ReadableCriterion(const std::string& DisplayLine);
std::vector<std::string> ReadableCriteria(const std::vector<std::string>& DisplayLines);
