#!/bin/bash
# The class-name check finds the clashes of a small tree and nothing else, and passes on the sources.
set -u
source_dir=$1
tree=$source_dir/tests/scripts/class_names
out=$(cd "$tree" && python3 "$source_dir/tools/check/class_names.py" a,b)
rc=$?
expected="zvrows::TCell: a/Rows.h and b/Rows.cpp
TRowItem: a/Rows.h and b/Rows.cpp"
if [ $rc -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "expected exit 1 and:"; echo "$expected"; echo "got exit $rc and:"; echo "$out"; exit 1
fi
# Each folder alone: nothing clashes.
(cd "$tree" && python3 "$source_dir/tools/check/class_names.py" a b) || { echo "a folder alone clashed"; exit 1; }
