"""A student's solution of the digitswap exercise in Python, as the tests
of conferir run it: right, or with the one fault its argument names:
  reversed  the number's digits reversed as a number, which loses a
            leading zero (10 gives 1, not 01)"""
import sys

way = sys.argv[1] if len(sys.argv) > 1 else ""
print("Informe um numero")
n = int(sys.stdin.readline())
if way == "reversed":
    print(int(str(n)[::-1]))
else:
    # As C's % and / on a two-digit number.
    print(f"{n % 10}{n // 10}")
