"""A student's solution of the gradeavg exercise in Python, as the tests of
conferir run it, in Python's own arithmetic (double): right, or with the
one fault its argument names:
  oneline  reads its three grades from one line, as input().split() does
  int      reads whole numbers, as int() does: a grade with decimals is
           a ValueError
  late     asks for the grades only after reading them"""
import sys

way = sys.argv[1] if len(sys.argv) > 1 else ""
if way != "late":
    print("Informe 3 notas ")
if way == "oneline":
    nota1, nota2, nota3 = map(float, input().split())
elif way == "int":
    nota1, nota2, nota3 = (int(x) for x in sys.stdin.read().split()[:3])
else:
    nota1, nota2, nota3 = (float(x) for x in sys.stdin.read().split()[:3])
if way == "late":
    print("Informe 3 notas ")
media = (nota1 + nota2 + nota3) / 3
print(f"A media eh {media:3.2f}")
