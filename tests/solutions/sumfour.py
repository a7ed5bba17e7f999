"""A student's solution of the sumfour exercise in Python, as the tests of
conferir run it: its prompt ends with a line end, which the exercise's
does not (at a console the user's Enter puts one there all the same)."""
import sys

print("Informe 4 numeros inteiros ")
numbers = [int(x) for x in sys.stdin.read().split()[:4]]
print(f"A soma eh {sum(numbers)}")
