package com.dralo.lumora;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The demo's stand-in of the robot API's root object: it hands out handles for the connections,
 * controllers and pods it has seen, and connects to a small built-in test hub.
 */
public class Lumora {
  private final String name;
  private final List<MorvekConnection> connections = new ArrayList<>();
  private final Map<Integer, Object> byHandle = new HashMap<>();
  private final Map<Object, Integer> handles = new HashMap<>();
  private int nextHandle = 100;

  public Lumora(String name) {
    this.name = name;
  }

  public static String getLumoraVersion() {
    return "0.0.12-demo";
  }

  public String getName() {
    return name;
  }

  public synchronized MorvekConnection createMorvekConnection(String host) {
    MorvekConnection connection = new MorvekConnection(host);
    connections.add(connection);
    return connection;
  }

  public synchronized int getMorvekConnectionHandle(MorvekConnection connection) {
    return handleOf(connection);
  }

  public synchronized MorvekConnection getMorvekConnectionByHandle(int handle) {
    return find(handle, MorvekConnection.class);
  }

  public synchronized int getBolviHandle(Bolvi bolvi) {
    return handleOf(bolvi);
  }

  public synchronized Bolvi getBolviByHandle(int handle) {
    return find(handle, Bolvi.class);
  }

  public synchronized int getPodHandle(Pod pod) {
    return handleOf(pod);
  }

  public synchronized Pod getPodByHandle(int handle) {
    return find(handle, Pod.class);
  }

  private int handleOf(Object object) {
    if (object == null) {
      return 0;
    }
    Integer handle = handles.get(object);
    if (handle == null) {
      handle = nextHandle++;
      handles.put(object, handle);
      byHandle.put(handle, object);
    }
    return handle;
  }

  private <T> T find(int handle, Class<T> kind) {
    Object object = byHandle.get(handle);
    return kind.isInstance(object) ? kind.cast(object) : null;
  }
}
