-- The stop times of a work order may be worked out before row-level security has decided on the
-- row: the function raises nothing and tells nothing but its answer, whatever the stops hold. Under
-- the company policy a condition with a function that is not leakproof waits for the policy, so a
-- range of loading or delivery days was checked on every row of the company (seconds at 100,000
-- work orders) instead of being read as a range of the stop-time index.
ALTER FUNCTION app.trip_stop_at(jsonb, text, boolean) LEAKPROOF;
