<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <rect x="96" y="20" width="28" height="8" rx="3" fill="#c0c8d0"/>
  <path d="M 100 20 L 100 10 Q 110 -2 120 10 L 120 20 Z" fill="#3a86ff"/>
  <path d="M 90 10 L 83 4 M 130 10 L 137 4 M 86 19 L 78 19 M 134 19 L 142 19" stroke="#ffcf33" stroke-width="4"/>
</g>
