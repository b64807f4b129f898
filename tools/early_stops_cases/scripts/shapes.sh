#!/usr/bin/env bash
# Pipelines whose later step stops reading early, spelt every way the
# shell allows: with variables set for the step alone, through env, with
# the errors piped too, by a count of lines or blocks, closing a $(...),
# through a function of the scripts, in a loop that ends at its first
# line: each is caught.
set -euo pipefail
sort names | IFS= read -r first  # caught
sort names | LC_ALL=C head -1  # caught
sort names | env LC_ALL=C head -1  # caught
sort names | env -i LC_ALL=C head -n 1  # caught
sort names | sed q  # caught
sort names | sed -n 'q'  # caught
sort names |& head -1  # caught
sort names | mapfile -n 1 lines  # caught
sort names | readarray -n 1 lines  # caught
sort names | dd bs=1 count=10 status=none  # caught
first=$(sort names | grep -m1 x)  # caught
first=$(sort names | head)  # caught
sort names | until read -r line; do :; done  # caught
sort names | take_first  # caught
sort names | take_second  # caught
first=$(sort names | take_first)  # caught
# Passing: the whole input read in a function, a function reading a
# file of its own, mapfile and dd without a count, an until that reads on.
sort names | read_all
sort names | from_file
sort names | mapfile lines
sort names | dd bs=1 status=none
sort names | until [ -n "${done:-}" ]; do read -r line || done=1; done
