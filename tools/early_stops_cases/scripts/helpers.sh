#!/usr/bin/env bash
# Functions the planted pipelines pipe into, here or in another script.
take_first() { head -1; }
take_second() {
  local line
  sed -n 'p;q'
}
read_all() { sed -n '1p'; }
from_file() { head -1 names; }
