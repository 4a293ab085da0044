<defs>
      <clipPath id="aidclip"><rect x="4" y="8" width="152" height="64" rx="{{rx}}"/></clipPath>
    </defs>
    <rect x="4" y="8" width="152" height="64" rx="{{rx}}" fill="{{strip}}"/>
    <g clip-path="url(#aidclip)" fill="{{ink}}" stroke="none">
      {{pattern}}
    </g>
    <rect x="54" y="18" width="52" height="44" rx="9" fill="{{pad}}" stroke="#4a2c12" stroke-width="3"/>
    <g fill="#4a2c12" fill-opacity="0.18"><circle cx="66" cy="30" r="2.5"/><circle cx="80" cy="30" r="2.5"/><circle cx="94" cy="30" r="2.5"/><circle cx="66" cy="50" r="2.5"/><circle cx="80" cy="50" r="2.5"/><circle cx="94" cy="50" r="2.5"/></g>
    <rect x="4" y="8" width="152" height="64" rx="{{rx}}" fill="none" stroke="#4a2c12" stroke-width="4"/>
    <rect x="18" y="14" width="124" height="9" rx="4.5" fill="#ffffff" fill-opacity="0.4"/>
