package drl.lumoratest;

import java.lang.reflect.Array;
import java.lang.reflect.Constructor;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Test-only recorder and fault switch behind the stand-in robot API: every member records its call
 * ("Pod.runMainLines(3,4)") and answers the result set for it, else a default that differs per member
 * (ints: the member's hash code; floats: the hash / 1000; booleans: the hash's low bit; texts: the
 * member's name; objects: null). A member with a fault throws it at each call.
 */
public final class Probe {
  private static final List<String> calls = new ArrayList<>();
  private static final Map<String, Object> results = new HashMap<>();
  private static final Map<String, String[]> faults = new HashMap<>();

  private Probe() {}

  public static synchronized void reset() {
    calls.clear();
    results.clear();
    faults.clear();
  }

  public static synchronized void clearCalls() {
    calls.clear();
  }

  public static synchronized String[] calls() {
    return calls.toArray(new String[0]);
  }

  public static synchronized String lastCall() {
    return calls.isEmpty() ? "" : calls.get(calls.size() - 1);
  }

  public static synchronized int callCount() {
    return calls.size();
  }

  public static synchronized void setResult(String member, Object value) {
    results.put(member, value);
  }

  public static synchronized Object result(String member) {
    return results.get(member);
  }

  /** From now on member throws a new exceptionClass(message); a null class clears the fault. */
  public static synchronized void failWith(String member, String exceptionClass, String message) {
    if (exceptionClass == null) {
      faults.remove(member);
    } else {
      faults.put(member, new String[] {exceptionClass, message});
    }
  }

  /** A new object of the class through its no-argument constructor, private or not. */
  public static Object make(String className) {
    try {
      Constructor<?> ctor = Class.forName(className).getDeclaredConstructor();
      ctor.setAccessible(true);
      return ctor.newInstance();
    } catch (ReflectiveOperationException e) {
      throw new IllegalStateException(e);
    }
  }

  public static Object makeArray(String elementClass, int length) {
    try {
      Object array = Array.newInstance(Class.forName(elementClass), length);
      for (int i = 0; i < length; i++) {
        Array.set(array, i, make(elementClass));
      }
      return array;
    } catch (ClassNotFoundException e) {
      throw new IllegalStateException(e);
    }
  }

  public static int defaultInt(String member) {
    return member.hashCode();
  }

  public static int callInt(String member, Object... args) {
    Object value = record(member, args);
    return value == null ? defaultInt(member) : ((Number) value).intValue();
  }

  public static boolean callBoolean(String member, Object... args) {
    Object value = record(member, args);
    return value == null ? (defaultInt(member) & 1) != 0 : (Boolean) value;
  }

  public static float callFloat(String member, Object... args) {
    Object value = record(member, args);
    return value == null ? defaultInt(member) / 1000f : ((Number) value).floatValue();
  }

  public static String callString(String member, Object... args) {
    Object value = record(member, args);
    return value == null ? member : value instanceof NullResult ? null : (String) value;
  }

  public static Object callObject(String member, Object... args) {
    return record(member, args);
  }

  public static void callVoid(String member, Object... args) {
    record(member, args);
  }

  /** Set as a text member's result, makes it return null. */
  public static final class NullResult {}

  private static Object record(String member, Object[] args) {
    String[] fault;
    Object value;
    synchronized (Probe.class) {
      StringBuilder text = new StringBuilder(member).append('(');
      for (int i = 0; i < args.length; i++) {
        if (i > 0) {
          text.append(',');
        }
        text.append(render(args[i]));
      }
      calls.add(text.append(')').toString());
      fault = faults.get(member);
      value = results.get(member);
    }
    if (fault != null) {
      Probe.<RuntimeException>sneakyThrow(newThrowable(fault[0], fault[1]));
    }
    return value;
  }

  private static String render(Object arg) {
    if (arg == null) {
      return "null";
    }
    if (arg instanceof int[]) {
      return Arrays.toString((int[]) arg);
    }
    if (arg instanceof String || arg instanceof Number || arg instanceof Boolean) {
      return arg.toString();
    }
    return arg.getClass().getSimpleName();
  }

  private static Throwable newThrowable(String className, String message) {
    try {
      return (Throwable) Class.forName(className).getConstructor(String.class).newInstance(message);
    } catch (ReflectiveOperationException e) {
      return new IllegalStateException(e);
    }
  }

  @SuppressWarnings("unchecked")
  private static <T extends Throwable> void sneakyThrow(Throwable t) throws T {
    throw (T) t;
  }
}
