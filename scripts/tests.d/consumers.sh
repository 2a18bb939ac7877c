#!/usr/bin/env bash
exec "$(dirname "$0")/../consumer-tests.sh"
