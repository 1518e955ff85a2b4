#!/usr/bin/env bash
# Every case of a parameterised test has a name that says what it is: a case
# named by its index alone (no name generator given) fails this check, since
# CTest would list it by index or by the raw bytes of its value.
# Usage: case_names_test.sh TEST_PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
    suite=
    while IFS= read -r line; do
        if [[ $line != " "* ]]; then
            suite=${line%%.*}
            continue
        fi
        name=${line#  }
        name=${name%%  #*}
        if [[ $name =~ /[0-9]+$ ]]; then
            echo "$(basename "$program"): $suite.$name is named by its index only:" \
                "give its INSTANTIATE_TEST_SUITE_P a name generator"
            status=1
        fi
    done < <("$program" --gtest_list_tests)
done
exit $status
